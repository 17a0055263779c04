import { useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useIsFocused } from 'expo-router';

import { isFetchError } from '@/lib/api';
import { RealtimeContext } from '@/lib/realtime';

import { refreshLatestSessionHistory, useLiveSessionState, useWorkSessionHistory } from './history';
import { isSessionVersionError } from './parse';
import type { SessionMessage } from './types';

// The screen's subscription to the session stream: every event goes to the live session; after each
// (re)subscription the history is read again once the service's own snapshot has come (or after a while without it).

/** How long to wait for the unsolicited snapshot that follows a subscription. */
export const SNAPSHOT_WAIT_MS = 20000;
/** Retries of the history read after the session's title changed. */
export const TITLE_RETRY_DELAYS_MS: readonly number[] = [1000, 2000];

export const sessionStreamKey = (sessionId: string) => `agent-session:${sessionId}::chat`;

const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);

function isFinalError(error: unknown): boolean {
  if (isSessionVersionError(error)) return true;
  const status = isFetchError(error) ? error.statusCode : undefined;
  return status !== undefined && status >= 400 && status < 500 && status !== 408 && status !== 429;
}

export function useLiveWorkSessionHistory(sessionId: string, anchorMessageId: string | null) {
  const realtime = useContext(RealtimeContext);
  const focused = useIsFocused();
  const queryClient = useQueryClient();
  const live = useLiveSessionState(sessionId);
  const connected = !!realtime?.isConnected;
  const [started, setStarted] = useState(false);
  const history = useWorkSessionHistory(sessionId, anchorMessageId, live, { enabled: started || !connected, hasLiveSession: connected });
  const keyRef = useRef(history.key);
  const startedRef = useRef(started);
  const key = history.key;
  useLayoutEffect(() => {
    keyRef.current = key;
    startedRef.current = started;
  });

  const refreshHistory = useCallback(() => {
    if (!startedRef.current) {
      setStarted(true);
      return;
    }
    void queryClient.invalidateQueries({ queryKey: keyRef.current, exact: true });
  }, [queryClient]);

  // Waiting for the snapshot that follows a (re)subscription.
  const waiting = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stopWaiting = () => {
    if (waiting.current) clearTimeout(waiting.current);
    waiting.current = null;
  };
  const titleTimers = useRef<ReturnType<typeof setTimeout>[]>([]);

  const streamKey = sessionStreamKey(sessionId);
  const subscribe = realtime?.subscribe;
  const unsubscribe = realtime?.unsubscribe;
  const addEventHandler = realtime?.addEventHandler;
  const removeEventHandler = realtime?.removeEventHandler;

  useEffect(() => {
    if (!addEventHandler || !removeEventHandler || !focused) return undefined;
    const refetchAfterTitle = (attempt: number) => {
      void queryClient.cancelQueries({ queryKey: keyRef.current, exact: true }).then(() =>
        queryClient.invalidateQueries({ queryKey: keyRef.current, exact: true }).then(() => {
          const error = queryClient.getQueryState(keyRef.current)?.error;
          if (!error || isFinalError(error) || attempt >= TITLE_RETRY_DELAYS_MS.length) return;
          titleTimers.current.push(setTimeout(() => refetchAfterTitle(attempt + 1), TITLE_RETRY_DELAYS_MS[attempt]));
        }),
      );
    };
    const handler = (key: string, data: unknown) => {
      if (key !== streamKey || !isRecord(data)) return;
      live.handle(data);
      if (data.event === 'agent_session_snapshot' && !data.requestId && waiting.current) {
        stopWaiting();
        refreshHistory();
      } else if (data.event === 'agent_session_title') {
        refetchAfterTitle(0);
      }
    };
    addEventHandler(handler);
    return () => {
      removeEventHandler(handler);
      for (const timer of titleTimers.current) clearTimeout(timer);
      titleTimers.current = [];
    };
  }, [addEventHandler, removeEventHandler, focused, streamKey, live, queryClient, refreshHistory]);

  useEffect(() => {
    if (!subscribe || !unsubscribe || !focused) return undefined;
    subscribe(streamKey);
    return () => {
      stopWaiting();
      unsubscribe(streamKey);
    };
  }, [subscribe, unsubscribe, focused, streamKey]);

  // Every time the gateway (re)connects with the screen in focus, the service answers the subscription with a
  // snapshot; the history is read again after it.
  useEffect(() => {
    if (!connected || !focused) return undefined;
    stopWaiting();
    waiting.current = setTimeout(() => {
      waiting.current = null;
      refreshHistory();
    }, SNAPSHOT_WAIT_MS);
    return stopWaiting;
  }, [connected, focused, streamKey, refreshHistory]);

  const merged = history.merged;
  const pages = history.data?.pages;
  const newestLoaded = !!pages?.length && !pages[pages.length - 1].nextAfterMessageId;
  const liveVersion = history.liveVersion;
  const messages: SessionMessage[] = useMemo(() => {
    if (!merged) return [];
    const rows = newestLoaded ? live.streamRows() : [];
    return [...merged.messages, ...rows, ...merged.queuedMessages];
    // liveVersion: the live rows changed
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [merged, newestLoaded, live, liveVersion]);

  const refreshLatestHistory = useCallback(
    (options: { waitForInFlight?: boolean } = {}) => refreshLatestSessionHistory(queryClient, keyRef.current, sessionId, live, options),
    [queryClient, sessionId, live],
  );

  return { ...history, messages, live, newestLoaded, started: started || !connected, isConnected: connected, refreshLatestHistory };
}

export type LiveWorkSessionHistory = ReturnType<typeof useLiveWorkSessionHistory>;
