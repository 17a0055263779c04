import { useContext, useEffect, useMemo, useSyncExternalStore } from 'react';
import { useIsFocused } from 'expo-router';

import { t } from '@/lib/i18n';
import { RealtimeContext } from '@/lib/realtime';

import { randomRequestId } from './commands';
import { IDLE_CONTROL_STATE, type WorkSessionControls } from './controlTypes';
import { WorkSessionControlChannel } from './controls';
import { useCurrentUserId } from './queries';

// The control channel of the open work session, for the screen that has focus. One channel per scope: a change of
// user, workspace or session starts from nothing, so another scope's state is never shown.

const noopSubscribe = () => () => undefined;
const idle = () => IDLE_CONTROL_STATE;

export function useWorkSessionControls(workspaceId: string | null | undefined, sessionId: string | null | undefined): WorkSessionControls {
  const realtime = useContext(RealtimeContext);
  const userId = useCurrentUserId();
  const focused = useIsFocused();
  const scope = JSON.stringify([userId ?? null, workspaceId ?? null, sessionId ?? null]);
  const isConnected = !!realtime?.isConnected;

  const subscribe = realtime?.subscribe;
  const resubscribe = realtime?.resubscribe;
  const unsubscribe = realtime?.unsubscribe;
  const sendCommand = realtime?.sendCommand;
  const addEventHandler = realtime?.addEventHandler;
  const removeEventHandler = realtime?.removeEventHandler;

  const channel = useMemo(() => {
    if (!userId || !workspaceId || !sessionId || !subscribe || !resubscribe || !unsubscribe || !sendCommand) return null;
    return new WorkSessionControlChannel(workspaceId, sessionId, {
      subscribe,
      resubscribe,
      unsubscribe,
      sendCommand: (name, key, args, onDropped) => sendCommand(name, key, args, onDropped),
      randomUUID: randomRequestId,
      t: (key, english) => t(key, english),
    });
  }, [userId, workspaceId, sessionId, subscribe, resubscribe, unsubscribe, sendCommand]);

  useEffect(() => {
    if (!channel || !addEventHandler || !removeEventHandler) return undefined;
    addEventHandler(channel.handleEvent);
    return () => removeEventHandler(channel.handleEvent);
  }, [channel, addEventHandler, removeEventHandler]);

  useEffect(() => {
    channel?.setActive(focused, isConnected);
  }, [channel, focused, isConnected]);

  // Leaving the screen, or another scope: unsubscribed, and a command in flight is left unconfirmed.
  useEffect(() => (channel ? () => channel.dispose() : undefined), [channel]);

  const state = useSyncExternalStore(channel?.subscribeState ?? noopSubscribe, channel?.getState ?? idle, channel?.getState ?? idle);
  const current = channel ? state : IDLE_CONTROL_STATE;

  return useMemo<WorkSessionControls>(
    () => ({
      scope,
      ...current,
      ready: current.ready && isConnected,
      isConnected,
      execute: (command) => channel?.execute(command) ?? false,
      sendMessage: (text, requestId, replay, filePaths, selection) => channel?.sendMessage(text, requestId, replay, filePaths, selection) ?? false,
      answerQuestion: (answer) =>
        channel ? channel.answerQuestion(answer) : Promise.reject(new Error(t('agentSessions.controlsUnavailableRetry', 'Session controls are unavailable. Retry to refresh them.'))),
      confirmMessage: (requestId) => channel?.confirmMessage(requestId),
      refresh: () => channel?.refresh(),
      retry: () => channel?.retry(),
    }),
    [scope, current, isConnected, channel],
  );
}
