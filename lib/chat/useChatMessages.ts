import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { hashKey, useInfiniteQuery, useQueryClient, type InfiniteData, type QueryClient, type QueryKey } from '@tanstack/react-query';

import { RQ_PERSIST_MAX_AGE_MS } from '@/lib/query';
import {
  chatTargetCapabilities,
  chatTargetRoomMetaId,
  chatTargetStoreId,
  dedupePagesKeepingFirst,
  flattenPageIds,
  getRemovalRev,
  hasMessage,
  setMessage,
  type ChatTarget,
  type Message,
  type MessageIdPage,
  type MessageIdPages,
  type MessagePageParam,
} from '@/lib/messages';
import { readStateWriteInFlight } from '@/lib/read-state';
import { syncThreadInRepliesLayout, useEnableReplies, type RepliesLayoutThread, type RoomMeta } from '@/lib/rooms';

import {
  fetchHistoryPage,
  listKey,
  messagesOf,
  rawPageKey,
  rootOf,
  type HistoryView,
  type MessagesPageFetcher,
  type MessagesPageRequest,
  type RawHistoryPage,
} from './history';
import { newestWindow, releaseLeftPages, trimWindow, whileJumpingToNewest, WINDOW_TRIM_DELAY_MS } from './historyWindow';

// The paged history of one conversation view (a room, or a thread of it, with or without the replies view). The
// list query holds only ids; the messages live in the store, and the raw pages in the persisted cache.

type PagesData = InfiniteData<MessageIdPage, MessagePageParam> & MessageIdPages;

export interface UseChatMessagesOptions {
  target: ChatTarget | null | undefined;
  threadRootId?: string | null;
  /** The message the route opened at. */
  anchorMessageId?: string | null;
  enabled?: boolean;
  /** For a screen that shows another history of this conversation: the list query's key (pair it with the fetcher). */
  customQueryKey?: QueryKey;
  /** How that other history's pages are read. */
  fetchMessagesPage?: MessagesPageFetcher;
}

const dedupe = (data: PagesData): PagesData => dedupePagesKeepingFirst(data);

export function initialPageParam(anchorMessageId?: string | null): MessagePageParam {
  return anchorMessageId ? { direction: 'around', anchorMessageId } : { direction: 'before' };
}

function channelTypeOf(meta: RoomMeta | undefined): RepliesLayoutThread['channelType'] {
  if (meta?.isLive) return 'live';
  if (meta?.isDm) return 'direct_message';
  return 'channel';
}

// A thread's root names the user's read position: the replies layout learns it.
function syncRepliesLayout(queryClient: QueryClient, view: HistoryView, raw: RawHistoryPage, meta: RoomMeta | undefined): void {
  const root = rootOf(raw);
  if (!view.threadRootId || !root || view.target.kind !== 'channel') return;
  const membership = root.replyMembership;
  if (!membership?.lastReadMessageId) return;
  const { replyMetadata, replyMembership: _m, ...rootMessage } = root;
  const entry: RepliesLayoutThread = {
    replyRootId: view.threadRootId,
    workspaceId: meta?.workspaceId,
    channelId: view.target.channelId,
    channelName: meta?.name,
    channelType: channelTypeOf(meta),
    rootMessage: rootMessage as Message,
    latestMessages: raw.messages.slice(-3),
    replyMembership: membership,
    replyMetadata,
  };
  syncThreadInRepliesLayout(queryClient, entry, () => !readStateWriteInFlight(queryClient));
}

/** A custom key by its content, so a key written inline keeps one view; the fetcher as its newest value. */
export function useCustomHistory(customQueryKey: QueryKey | undefined, fetchMessagesPage: MessagesPageFetcher | undefined) {
  const hash = customQueryKey ? hashKey(customQueryKey) : undefined;
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the key by its hash
  const key = useMemo(() => customQueryKey, [hash]);
  const fetcher = useRef(fetchMessagesPage);
  useLayoutEffect(() => {
    fetcher.current = fetchMessagesPage;
  });
  const hasFetcher = !!fetchMessagesPage;
  const fetchPage = useMemo<MessagesPageFetcher | undefined>(
    () => (hasFetcher ? (request: MessagesPageRequest) => fetcher.current!(request) : undefined),
    [hasFetcher],
  );
  return { customQueryKey: key, fetchMessagesPage: fetchPage };
}

export function useChatMessages({ target, threadRootId, anchorMessageId, enabled = true, ...custom }: UseChatMessagesOptions) {
  const queryClient = useQueryClient();
  const storeId = target ? chatTargetStoreId(target) : undefined;
  const capabilities = target ? chatTargetCapabilities(target) : undefined;
  const replies = useEnableReplies(target ? chatTargetRoomMetaId(target) : undefined, { enabled: !!capabilities?.hasRoomMeta });
  const repliesSettingLoading = !!capabilities?.hasRoomMeta && replies.isLoading;
  const repliesView = !threadRootId && !!capabilities?.enableReplies && replies.enabled;

  const { customQueryKey, fetchMessagesPage } = useCustomHistory(custom.customQueryKey, custom.fetchMessagesPage);
  const view = useMemo<HistoryView | undefined>(
    () => (target && storeId ? { target, storeId, threadRootId: threadRootId || null, repliesView, customQueryKey, fetchMessagesPage } : undefined),
    [target, storeId, threadRootId, repliesView, customQueryKey, fetchMessagesPage],
  );
  const key = view ? listKey(view) : ['messages', 'messages', 'none'];
  const meta = replies.meta;

  const query = useInfiniteQuery({
    queryKey: key,
    queryFn: async ({ pageParam, signal }: { pageParam: MessagePageParam; signal: AbortSignal }) => {
      const { page, raw } = await fetchHistoryPage(queryClient, view!, pageParam, signal);
      syncRepliesLayout(queryClient, view!, raw, meta);
      return page;
    },
    initialPageParam: initialPageParam(anchorMessageId),
    getPreviousPageParam: (first: MessageIdPage): MessagePageParam | undefined =>
      first?.nextBeforeMessageId ? { anchorMessageId: first.nextBeforeMessageId, direction: 'before' } : undefined,
    getNextPageParam: (last: MessageIdPage): MessagePageParam | undefined =>
      last?.nextAfterMessageId ? { anchorMessageId: last.nextAfterMessageId, direction: 'after' } : undefined,
    select: dedupe,
    enabled: enabled && !!view && !repliesSettingLoading,
    staleTime: Infinity,
    gcTime: RQ_PERSIST_MAX_AGE_MS,
    refetchOnMount: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    // The pages are the conversation's own record: a restore keeps them as saved.
    meta: { persist: true, staleOnHydrate: false },
  });

  const data = query.data as PagesData | undefined;

  // The store is not saved; after a restore (or a cleared room) it is filled again from the saved raw pages. A raw
  // page is read again only after entries left the store, so loading page after page stays linear.
  const refilled = useRef(new WeakMap<object, number>());
  useEffect(() => {
    if (!view || !data?.pages) return;
    const removalRev = getRemovalRev(view.storeId);
    let listed: Set<string> | undefined;
    data.pageParams.forEach((param) => {
      const raw = queryClient.getQueryData<RawHistoryPage>(rawPageKey(view, param));
      if (!raw || refilled.current.get(raw) === removalRev) return;
      listed ??= new Set(flattenPageIds(data));
      const root = rootOf(raw);
      for (const message of messagesOf(raw)) {
        if ((listed.has(message.id) || message === root) && !hasMessage(view.storeId, message.id)) setMessage(view.storeId, message);
      }
      refilled.current.set(raw, removalRev);
    });
  }, [data, view, queryClient]);

  // Pages that left the window (or were replaced) let go of what only they held.
  const shown = useRef<{ key: string; data: PagesData | undefined }>({ key: '', data: undefined });
  const keyHash = hashKey(key);
  useEffect(() => {
    const before = shown.current.key === keyHash ? shown.current.data : undefined;
    shown.current = { key: keyHash, data };
    if (view && before && before !== data) releaseLeftPages(queryClient, view, before, data);
  }, [data, view, keyHash, queryClient]);

  // A page at one edge lets the window drop pages at the other, a moment later.
  const trim = useRef<{ timer?: ReturnType<typeof setTimeout>; readerAt: 'older' | 'newer' }>({ readerAt: 'newer' });
  const trimSoon = useCallback(
    (readerAt: 'older' | 'newer') => {
      trim.current.readerAt = readerAt;
      if (!view || trim.current.timer !== undefined) return;
      const key = listKey(view);
      trim.current.timer = setTimeout(() => {
        trim.current.timer = undefined;
        queryClient.setQueryData<PagesData>(key, (old) => (old ? trimWindow(old, trim.current.readerAt) : old));
      }, WINDOW_TRIM_DELAY_MS);
    },
    [view, queryClient],
  );
  useEffect(
    () => () => {
      clearTimeout(trim.current.timer);
      trim.current.timer = undefined;
    },
    [keyHash],
  );
  const { fetchPreviousPage: fetchOlder, fetchNextPage: fetchNewer } = query;
  const fetchPreviousPage = useCallback(async () => {
    const result = await fetchOlder();
    trimSoon('older');
    return result;
  }, [fetchOlder, trimSoon]);
  const fetchNextPage = useCallback(async () => {
    const result = await fetchNewer();
    trimSoon('newer');
    return result;
  }, [fetchNewer, trimSoon]);

  const messageIds = useMemo(() => flattenPageIds(data), [data]);

  const fetchLatestData = useCallback(async () => {
    if (!view) return;
    const param: MessagePageParam = { direction: 'before' };
    const { page } = await fetchHistoryPage(queryClient, view, param, undefined, { keepSavedMessages: true });
    queryClient.setQueryData<PagesData>(listKey(view), (old) => {
      if (!old?.pages?.length || !Array.isArray(old.pageParams)) return { pages: [page], pageParams: [param] };
      const known = new Set(old.pages.flatMap((p) => p.messageIds));
      const fresh = page.messageIds.filter((id) => !known.has(id));
      if (fresh.length === 0) return old;
      const appended: MessageIdPage = { messageIds: fresh };
      if (page.nextAfterMessageId) appended.nextAfterMessageId = page.nextAfterMessageId;
      return { pages: [...old.pages, appended], pageParams: [...old.pageParams, param] };
    });
  }, [view, queryClient]);

  const refetchInitialDataGuarded = useCallback(
    async (stillWanted: () => boolean = () => true): Promise<boolean> => {
      if (!view) return false;
      const param = initialPageParam(anchorMessageId);
      const { page } = await fetchHistoryPage(queryClient, view, param);
      if (!stillWanted()) return false;
      queryClient.setQueryData<PagesData>(listKey(view), { pages: [page], pageParams: [param] });
      return true;
    },
    [view, queryClient, anchorMessageId],
  );

  const refetchInitialData = useCallback(() => refetchInitialDataGuarded(), [refetchInitialDataGuarded]);

  // A window far from the newest messages is replaced by the newest page rather than paged forward to it.
  const showNewest = useCallback(
    async (stillWanted: () => boolean = () => true): Promise<boolean> => {
      if (!view) return false;
      const key = listKey(view);
      const param: MessagePageParam = { direction: 'before' };
      return whileJumpingToNewest(hashKey(key), async () => {
        await queryClient.cancelQueries({ queryKey: key, exact: true });
        const { page } = await fetchHistoryPage(queryClient, view, param);
        if (!stillWanted()) return false;
        queryClient.setQueryData<PagesData>(key, (old) => newestWindow(old, page, param) as PagesData);
        return true;
      });
    },
    [view, queryClient],
  );

  return {
    storeId,
    repliesView,
    data,
    messageIds,
    fetchNextPage,
    fetchPreviousPage,
    hasNextPage: query.hasNextPage,
    hasPreviousPage: query.hasPreviousPage,
    isFetchingNextPage: query.isFetchingNextPage,
    isFetchingPreviousPage: query.isFetchingPreviousPage,
    isFetching: query.isFetching,
    isStale: query.isStale,
    isLoading: query.isLoading || repliesSettingLoading,
    isError: query.isError,
    isRefetchError: query.isRefetchError,
    isFetchPreviousPageError: query.isFetchPreviousPageError,
    isFetchNextPageError: query.isFetchNextPageError,
    error: query.error,
    fetchLatestData,
    refetchInitialData,
    refetchInitialDataGuarded,
    showNewest,
  };
}
