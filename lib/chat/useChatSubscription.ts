import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { useIsFocused } from 'expo-router';

import { chatTargetStreamKey, type ChatTarget } from '@/lib/messages';
import { t } from '@/lib/i18n';
import { useRealtime } from '@/lib/realtime';

import {
  answerQuestionArgs,
  cancelMessageArgs,
  regenerateMessageArgs,
  sendMessageArgs,
  typingArgs,
  type SendMessageInput,
  type SendMessageResult,
} from './commands';
import { EWebSocketIncomingEvent, EWebSocketOutgoingEvent, isChatIncomingEvent, type ChatErrorEvent, type ChatEvent } from './events';

// The chat stream of one conversation on the workspace's gateway: subscribed while the screen has focus, one event
// handler per stream key, and the chat commands.

/** How often a send is handed to a socket before the sender is told it was not confirmed. */
export const SEND_ATTEMPTS = 3;
/** The code of the error note of such a send. */
export const SEND_NOT_CONFIRMED = 'send_not_confirmed';

export const HANDLER_REMOVAL_DELAY_MS = 1000;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

const AGENT_SESSION_COMMAND = 'agent_session_command';

/** What the stream hands on for one gateway message of its key: a chat event, or nothing. */
export function toChatEvent(data: unknown): ChatEvent | undefined {
  if (!isRecord(data)) {
    console.warn('Unknown event format received:', data);
    return undefined;
  }
  if (data.type === 'error' && typeof data.code === 'string') {
    const event: ChatErrorEvent = {
      event: EWebSocketIncomingEvent.Error,
      error: typeof data.message === 'string' ? data.message : '',
      code: data.code,
      redirect: data.redirect,
      originalMessageId: data.originalMessageId,
      threadRootId: data.threadRootId,
      triggeringMessageId: data.triggeringMessageId ?? data.userMessageId ?? data.originalMessageId ?? data.threadRootId,
    };
    return event;
  }
  if (data.status === 'subscribed' || data.status === 'unsubscribed' || data.event === AGENT_SESSION_COMMAND) return undefined;
  if (isChatIncomingEvent(data.event)) return data as ChatEvent;
  console.warn('Unknown event format received:', data);
  return undefined;
}

export interface UseChatSubscriptionOptions {
  /** Every gateway message of the stream, before it is sorted (the answer confirmations read these). */
  onGatewayMessage?: (data: unknown) => void;
}

export function useChatSubscription(
  target: ChatTarget | null | undefined,
  onEvent: (event: ChatEvent) => void,
  options: UseChatSubscriptionOptions = {},
) {
  const realtime = useRealtime();
  const { subscribe, unsubscribe, addEventHandler, removeEventHandler, sendCommand } = realtime;
  const focused = useIsFocused();
  const streamKey = target ? chatTargetStreamKey(target) : undefined;
  const roomTarget = target?.kind === 'channel';
  const shareRevision = target?.kind === 'share' ? target.revision : undefined;

  const onEventRef = useRef(onEvent);
  const onMessageRef = useRef(options.onGatewayMessage);
  useLayoutEffect(() => {
    onEventRef.current = onEvent;
    onMessageRef.current = options.onGatewayMessage;
  });

  useEffect(() => {
    if (!streamKey || !focused) return undefined;
    subscribe(streamKey);
    return () => unsubscribe(streamKey);
  }, [streamKey, focused, subscribe, unsubscribe]);

  // A cleanup leaves its handler for a second, so that a remount or a late event of a closing screen finds it;
  // the next key's effect removes it at once.
  const mounted = useRef(true);
  const leaving = useRef<{ handler: (key: string, data: unknown) => void; timer: ReturnType<typeof setTimeout> } | null>(null);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  useEffect(() => {
    const previous = leaving.current;
    if (previous) {
      clearTimeout(previous.timer);
      removeEventHandler(previous.handler);
      leaving.current = null;
    }
    if (!streamKey) return undefined;
    const handler = (key: string, data: unknown) => {
      if (key !== streamKey || !mounted.current) return;
      onMessageRef.current?.(data);
      const event = toChatEvent(data);
      if (event) onEventRef.current(event);
    };
    addEventHandler(handler);
    return () => {
      const entry = {
        handler,
        timer: setTimeout(() => {
          removeEventHandler(handler);
          if (leaving.current === entry) leaving.current = null;
        }, HANDLER_REMOVAL_DELAY_MS),
      };
      leaving.current = entry;
    };
  }, [streamKey, addEventHandler, removeEventHandler]);

  const send = useCallback(
    (name: string, args: Record<string, unknown>) => {
      if (!streamKey) return false;
      sendCommand(name, streamKey, args);
      return true;
    },
    [streamKey, sendCommand],
  );

  // A send whose socket closed before the service confirmed it may or may not have arrived. One with a send request
  // id is handed again (the service stores it once however often it comes); after the last attempt, or without
  // that id, the sender gets its error note instead of a copy that waits for ever.
  const sendMessage = useCallback(
    (input: SendMessageInput): SendMessageResult => {
      if (!streamKey) return { admitted: false, reason: 'no-target' };
      const withRevision = input.revision === undefined && shareRevision !== undefined ? { ...input, revision: shareRevision } : input;
      const args = sendMessageArgs(withRevision, roomTarget);
      const key = streamKey;
      const retriable = typeof args.send_request_id === 'string' && args.send_request_id !== '';
      const failed = () =>
        onEventRef.current({
          event: EWebSocketIncomingEvent.Error,
          error: t('chats:failedToSendMessage', 'Failed to send message'),
          code: SEND_NOT_CONFIRMED,
          originalMessageId: input.originalMessageId,
          threadRootId: input.threadRootId ?? undefined,
          triggeringMessageId: input.originalMessageId,
        } satisfies ChatErrorEvent);
      let attempts = 0;
      const attempt = () => {
        attempts += 1;
        sendCommand(EWebSocketOutgoingEvent.SendMessage, key, args, retriable && attempts < SEND_ATTEMPTS ? attempt : failed);
      };
      attempt();
      return { admitted: true, composerDisposition: 'reset' };
    },
    [streamKey, sendCommand, roomTarget, shareRevision],
  );
  const cancelMessage = useCallback(
    (triggeringMessageId: string, discardResponseIfEmpty = false) =>
      void send(EWebSocketOutgoingEvent.CancelMessage, cancelMessageArgs(triggeringMessageId, discardResponseIfEmpty)),
    [send],
  );
  const regenerateMessage = useCallback(
    (triggeringMessageId: string) => void send(EWebSocketOutgoingEvent.RegenerateMessage, regenerateMessageArgs(triggeringMessageId)),
    [send],
  );
  const answerQuestion = useCallback(
    (triggeringMessageId: string, questionId: string, requestId: string, answer: unknown) =>
      send(EWebSocketOutgoingEvent.AnswerQuestion, answerQuestionArgs(triggeringMessageId, questionId, requestId, answer)),
    [send],
  );
  const sendTypingStarted = useCallback(
    (channelId: string, threadRootId?: string | null) => void send(EWebSocketOutgoingEvent.TypingStarted, typingArgs(channelId, threadRootId)),
    [send],
  );
  const sendTypingStopped = useCallback(
    (channelId: string, threadRootId?: string | null) => void send(EWebSocketOutgoingEvent.TypingStopped, typingArgs(channelId, threadRootId)),
    [send],
  );

  return useMemo(
    () => ({
      streamKey,
      isConnected: realtime.isConnected,
      connectionStatus: realtime.connectionStatus,
      sendMessage,
      cancelMessage,
      regenerateMessage,
      answerQuestion,
      sendTypingStarted,
      sendTypingStopped,
    }),
    [streamKey, realtime.isConnected, realtime.connectionStatus, sendMessage, cancelMessage, regenerateMessage, answerQuestion, sendTypingStarted, sendTypingStopped],
  );
}
