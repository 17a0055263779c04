import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { replaceEqualDeep, useInfiniteQuery, type InfiniteData, type QueryClient } from '@tanstack/react-query';

import { UserStore } from '@/lib/storage';

import { fetchSessionHistoryPage } from './api';
import { createLiveSession, type LiveSession } from './live';
import { mergeSessionHistoryPages, upsertSessionHistoryMessages, type MergedSessionHistory } from './pages';
import type { SessionHistoryPage, SessionHistoryPageParam, SessionMessage } from './types';

// The session's saved history as pages around an anchor (or the newest), merged with what its live stream said.

export type SessionHistoryData = InfiniteData<SessionHistoryPage, SessionHistoryPageParam>;

export const workSessionHistoryKey = (userId: string, sessionId: string, anchorMessageId: string | null) =>
  ['work-session-history', userId, sessionId, anchorMessageId] as const;

function readUserId(): string {
  try {
    const id = UserStore.getItem()?.id;
    return typeof id === 'string' ? id : '';
  } catch {
    return '';
  }
}
const subscribeUser = (listener: () => void) => UserStore.subscribe(() => listener());

export function useCurrentUserId(): string {
  return useSyncExternalStore(subscribeUser, readUserId, () => '');
}

const firstParam = (anchorMessageId: string | null): SessionHistoryPageParam =>
  anchorMessageId ? { direction: 'around', anchorMessageId } : { direction: 'before', anchorMessageId: null };

export interface UseWorkSessionHistoryOptions {
  /** The history is read only once the subscription says so (or at once while disconnected). */
  enabled?: boolean;
  /** A live session is running on the stream: reconnects are its to handle. */
  hasLiveSession?: boolean;
}

export function useWorkSessionHistory(sessionId: string, anchorMessageId: string | null, live: LiveSession | null, options: UseWorkSessionHistoryOptions = {}) {
  const userId = useCurrentUserId();
  const key = workSessionHistoryKey(userId, sessionId, anchorMessageId);
  const liveRef = useRef(live);
  useLayoutEffect(() => {
    liveRef.current = live;
  }, [live]);
  const query = useInfiniteQuery<SessionHistoryPage, Error, SessionHistoryData, readonly unknown[], SessionHistoryPageParam>({
    queryKey: key,
    enabled: (options.enabled ?? true) && !!userId && !!sessionId,
    initialPageParam: firstParam(anchorMessageId),
    queryFn: ({ pageParam, signal }) => fetchSessionHistoryPage(sessionId, pageParam, signal),
    getPreviousPageParam: (first): SessionHistoryPageParam | undefined => (first.nextBeforeMessageId ? { direction: 'before', anchorMessageId: first.nextBeforeMessageId } : undefined),
    getNextPageParam: (last): SessionHistoryPageParam | undefined => (last.nextAfterMessageId ? { direction: 'after', anchorMessageId: last.nextAfterMessageId } : undefined),
    retry: false,
    gcTime: 0,
    refetchOnWindowFocus: false,
    refetchOnReconnect: !options.hasLiveSession,
    meta: { persist: false },
    structuralSharing: (previous, next) => {
      const data = next as SessionHistoryData;
      const current = liveRef.current;
      const reconciled = current && data?.pages ? { ...data, pages: current.reconcile(data.pages) } : data;
      return replaceEqualDeep(previous, reconciled) as unknown;
    },
  });

  useEffect(() => {
    live?.setFetching(query.isFetching);
  }, [live, query.isFetching]);

  const liveVersion = useSyncExternalStore(
    useCallback((listener: () => void) => (live ? live.subscribe(listener) : () => undefined), [live]),
    () => (live ? live.version() : 0),
    () => 0,
  );

  const merged: MergedSessionHistory | null = useMemo(() => {
    const pages = query.data?.pages;
    if (!pages?.length) return null;
    const withBuffer = live ? upsertSessionHistoryMessages(pages, live.buffered()) : pages;
    return mergeSessionHistoryPages(withBuffer);
    // liveVersion: the buffer changed
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [query.data, live, liveVersion]);

  return { ...query, key, userId, merged, liveVersion };
}

function waitForIdle(queryClient: QueryClient, key: readonly unknown[]): Promise<void> {
  return new Promise((resolve) => {
    const done = () => queryClient.isFetching({ queryKey: key, exact: true }) === 0;
    if (done()) return resolve();
    const unsubscribe = queryClient.getQueryCache().subscribe(() => {
      if (!done()) return;
      unsubscribe();
      resolve();
    });
  });
}

export interface RefreshedHistory {
  messages: SessionMessage[];
  queuedMessages: SessionMessage[];
}

/** Re-reads the newest page and folds it into the cached pages. */
export async function refreshLatestSessionHistory(
  queryClient: QueryClient,
  key: readonly unknown[],
  sessionId: string,
  live: LiveSession | null,
  { waitForInFlight = false }: { waitForInFlight?: boolean } = {},
): Promise<RefreshedHistory> {
  if (waitForInFlight) await waitForIdle(queryClient, key);
  const cached = queryClient.getQueryData<SessionHistoryData>(key);
  if (!cached?.pages.length) {
    await queryClient.refetchQueries({ queryKey: key, exact: true });
    const first = queryClient.getQueryData<SessionHistoryData>(key)?.pages[0];
    return { messages: first?.conversation.messages ?? [], queuedMessages: first?.conversation.queuedMessages ?? [] };
  }
  const release = live?.retain() ?? (() => undefined);
  try {
    const page = await fetchSessionHistoryPage(sessionId, { direction: 'before', anchorMessageId: null });
    queryClient.setQueryData<SessionHistoryData>(key, (data) => {
      if (!data?.pages.length) return data;
      const pages = data.pages;
      const last = pages[pages.length - 1];
      const newestCached = last.conversation.messages[last.conversation.messages.length - 1];
      const reaches = !newestCached || page.conversation.messages.some((m) => m.id === newestCached.id) || !page.nextBeforeMessageId;
      let next: SessionHistoryPage[];
      if (!reaches) {
        next = [page];
        const nextData = { pages: next, pageParams: [{ direction: 'before', anchorMessageId: null } as SessionHistoryPageParam] };
        return { ...nextData, pages: live ? live.reconcile(nextData.pages) : nextData.pages };
      }
      const updatedLast: SessionHistoryPage = {
        ...last,
        nextAfterMessageId: page.nextAfterMessageId,
        fetchedThroughMessageId: page.fetchedThroughMessageId ?? last.fetchedThroughMessageId,
        conversation: { ...last.conversation, queuedMessages: page.conversation.queuedMessages, title: page.conversation.title ?? last.conversation.title },
      };
      next = upsertSessionHistoryMessages([...pages.slice(0, -1), updatedLast], page.conversation.messages);
      return { ...data, pages: live ? live.reconcile(next) : next };
    });
    return { messages: page.conversation.messages, queuedMessages: page.conversation.queuedMessages };
  } finally {
    release();
  }
}

/** One live session per screen and session id. */
export function useLiveSessionState(sessionId: string): LiveSession {
  const [state, setState] = useState(() => ({ sessionId, live: createLiveSession(sessionId) }));
  if (state.sessionId !== sessionId) {
    const next = { sessionId, live: createLiveSession(sessionId) };
    setState(next);
    return next.live;
  }
  return state.live;
}
