import { useEffect, useMemo, useRef } from 'react';
import {
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
  type InfiniteData,
  type QueryClient,
} from '@tanstack/react-query';

import { RQ_NON_PERSISTED_GC_TIME_MS } from '@/lib/query';
import { isShareChatStoreId, upsertServerMessages, type Message } from '@/lib/messages';

import {
  findExistingDm,
  getChannelList,
  getChannelOwnership,
  getRepliesLayout,
  getRoomMeta,
  setPreference,
  transferChannelOwnership,
  upsertLandingDm,
  type LandingDm,
} from './api';
import { invalidateRoomDetails, invalidateRoomLists, invalidateRoomMeta } from './cache';
import { getRepliesEnabled } from './helpers';
import { RoomQueryKeys } from './keys';
import { flattenChannelList, removeRoomFromLists, setRoomStarredInLists } from './listCache';
import { ESectionSystemKey, type ChannelListPage, type ChannelListRoom, type RepliesLayoutPage } from './types';

// ---- room meta

export const ROOM_META_STALE_TIME_MS = 300000;

export const roomMetaQuery = (roomId: string) => ({
  queryKey: RoomQueryKeys.meta(roomId),
  queryFn: ({ signal }: { signal?: AbortSignal }) => getRoomMeta(roomId, signal),
  staleTime: ROOM_META_STALE_TIME_MS,
});

/** A room's metadata; nothing is asked for a share chat's store id. */
export function useGetRoomMeta(roomId: string | null | undefined, options: { enabled?: boolean } = {}) {
  const id = roomId ?? '';
  return useQuery({ ...roomMetaQuery(id), enabled: (options.enabled ?? true) && !!roomId && !isShareChatStoreId(id) });
}

/** Whether replies are on in a room, with the loading flag of its metadata. */
export function useEnableReplies(roomId: string | null | undefined, options: { enabled?: boolean } = {}) {
  const meta = useGetRoomMeta(roomId, options);
  return { enabled: getRepliesEnabled(meta.data), isLoading: meta.isLoading, meta: meta.data };
}

// ---- channel lists

export const CHANNEL_LIST_STALE_TIME_MS = 300000;

export interface ChannelListOptions {
  staleTime?: number;
  limit?: number;
  enabled?: boolean;
}

function channelListFetcher(queryClient: QueryClient, key: readonly unknown[], scope: string, filter: string, limit: number | undefined) {
  return ({ pageParam, signal }: { pageParam: string | null; signal: AbortSignal }) =>
    getChannelList({
      scope,
      filter,
      cursor: pageParam,
      limit,
      // A list marked invalid asks the service past its own caches.
      forceRefresh: queryClient.getQueryState(key)?.isInvalidated === true,
      signal,
    });
}

export const starredContinuationKey = (workspaceId: string, scope: string) =>
  ['room', 'channelList', workspaceId, scope, 'starred', 'continuation'] as const;

/** A workspace's rooms of one scope and filter, paged, with the starred rooms that did not fit the first page. */
export function useChannelList(workspaceId: string | null | undefined, scope: string, filter = 'all', options: ChannelListOptions = {}) {
  const queryClient = useQueryClient();
  const ws = workspaceId ?? '';
  const key = RoomQueryKeys.channelList(ws, scope, filter);
  const enabled = (options.enabled ?? true) && !!workspaceId;
  const list = useInfiniteQuery({
    queryKey: key,
    queryFn: channelListFetcher(queryClient, key, scope, filter, options.limit),
    initialPageParam: null as string | null,
    getNextPageParam: (last: ChannelListPage) => last.nextCursor || undefined,
    staleTime: options.staleTime ?? CHANNEL_LIST_STALE_TIME_MS,
    refetchOnWindowFocus: false,
    enabled,
  });

  const first = list.data?.pages[0];
  const boundary = first?.starredNextCursor ? `${first.starredNextCursorKey ?? ''}|${first.starredNextCursor}` : undefined;
  const continuationKey = starredContinuationKey(ws, scope);
  const continuation = useInfiniteQuery({
    queryKey: continuationKey,
    queryFn: channelListFetcher(queryClient, continuationKey, scope, filter, options.limit),
    initialPageParam: (first?.starredNextCursor ?? null) as string | null,
    getNextPageParam: (last: ChannelListPage) => last.nextCursor || undefined,
    staleTime: options.staleTime ?? CHANNEL_LIST_STALE_TIME_MS,
    refetchOnWindowFocus: false,
    enabled: enabled && !!boundary,
  });

  // The continuation starts again whenever the first page's starred boundary moves.
  const startedFrom = useRef(boundary);
  useEffect(() => {
    if (startedFrom.current === boundary) return;
    startedFrom.current = boundary;
    if (boundary) void queryClient.resetQueries({ queryKey: continuationKey, exact: true });
    else queryClient.removeQueries({ queryKey: continuationKey, exact: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [boundary, queryClient, ws, scope]);

  const rooms = useMemo(() => flattenChannelList(list.data), [list.data]);
  const starred = useMemo(() => {
    const seen = new Set<string>();
    const out: ChannelListRoom[] = [];
    const more = boundary ? flattenChannelList(continuation.data) : [];
    for (const room of [...(first?.starred ?? []), ...more]) {
      if (seen.has(room.id)) continue;
      seen.add(room.id);
      out.push(room);
    }
    return out;
  }, [first, continuation.data, boundary]);

  return { ...list, rooms, starred, starredContinuation: continuation };
}

// ---- sections

export interface SetPreferenceVariables {
  channelId: string;
  section: ESectionSystemKey | string;
}

/** Moves a room between sections of the sidebar, then refreshes the workspace's lists and the room's meta. */
export function useSetPreference(workspaceId: string | null | undefined) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async ({ channelId, section }: SetPreferenceVariables) => {
      if (!workspaceId) throw new Error('workspaceId is required to set channel preferences');
      await setPreference(workspaceId, channelId, section);
    },
    onSuccess: (_data, { channelId, section }) => {
      if (!workspaceId) return;
      if (section === ESectionSystemKey.Archives) removeRoomFromLists(queryClient, workspaceId, channelId);
      else setRoomStarredInLists(queryClient, workspaceId, channelId, section === ESectionSystemKey.Starred);
      invalidateRoomLists(queryClient, workspaceId);
      invalidateRoomMeta(queryClient, channelId);
    },
  });
}

// ---- replies layout

type LayoutData = InfiniteData<RepliesLayoutPage, string | null>;

/** Writes each listed thread's root and latest messages to its room's store, carrying the thread's membership and metadata. */
export function storeRepliesLayoutPage(page: RepliesLayoutPage): void {
  for (const thread of page.threads ?? []) {
    const carry = { replyMembership: thread.replyMembership ?? undefined, replyMetadata: thread.replyMetadata ?? undefined };
    const messages: Message[] = [thread.rootMessage, ...(thread.latestMessages ?? [])]
      .filter((message): message is Message => !!message && typeof message.id === 'string')
      .map((message) => ({ ...message, ...carry }));
    upsertServerMessages(thread.channelId, messages, { sessionSummaryAuthoritative: false });
  }
}

export function useRepliesLayout(options: { limit?: number; enabled?: boolean } = {}) {
  return useInfiniteQuery({
    queryKey: RoomQueryKeys.repliesLayout,
    queryFn: async ({ pageParam, signal }: { pageParam: string | null; signal: AbortSignal }) => {
      const page = await getRepliesLayout({ beforeReplyRootId: pageParam, limit: options.limit }, signal);
      storeRepliesLayoutPage(page);
      return page;
    },
    initialPageParam: null as string | null,
    getNextPageParam: (last: RepliesLayoutPage) => last.nextBeforeReplyRootId || undefined,
    refetchOnWindowFocus: true,
    enabled: options.enabled ?? true,
  });
}

export type { LayoutData as RepliesLayoutData };

// ---- landing direct message, existing DMs, ownership

/**
 * The user's landing direct message, kept per workspace: never stale, but read again whenever a screen using it
 * mounts. The upsert gives the kept one when it has a room, else asks the service and keeps the reply.
 */
export function useUpsertLandingDM(workspaceId: string | null | undefined, options: { enabled?: boolean } = {}) {
  const queryClient = useQueryClient();
  const key = RoomQueryKeys.landingDm(workspaceId ?? '');
  const kept = useQuery({
    queryKey: key,
    queryFn: upsertLandingDm,
    staleTime: Infinity,
    refetchOnMount: 'always',
    enabled: (options.enabled ?? true) && !!workspaceId,
  });
  const mutation = useMutation({
    mutationFn: async (): Promise<LandingDm> => {
      const held = queryClient.getQueryData<LandingDm>(key);
      if (held?.channelId) return held;
      const reply = await upsertLandingDm();
      queryClient.setQueryData(key, reply);
      if (workspaceId) invalidateRoomLists(queryClient, workspaceId);
      if (reply.channelId) invalidateRoomMeta(queryClient, reply.channelId);
      return reply;
    },
  });
  return { landingDm: kept.data, upsert: mutation.mutateAsync, mutation };
}

export function useFindExistingDM() {
  return useMutation({ mutationFn: (userIds: string[]) => findExistingDm(userIds) });
}

export function useChannelOwnership(roomId: string | null | undefined) {
  return useQuery({
    queryKey: [...RoomQueryKeys.room(roomId ?? ''), 'ownership'],
    queryFn: () => getChannelOwnership(roomId!),
    enabled: !!roomId,
    retry: false,
    gcTime: RQ_NON_PERSISTED_GC_TIME_MS,
    meta: { persist: false },
  });
}

export function useTransferChannelOwnership(roomId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ userId, action }: { userId: string; action: string }) => transferChannelOwnership(roomId, userId, action),
    onSettled: () => invalidateRoomDetails(queryClient, roomId),
  });
}
