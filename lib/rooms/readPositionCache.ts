import type { InfiniteData, Query, QueryClient, QueryKey } from '@tanstack/react-query';

import { isRoomListKey, isRoomMetaKey, isUnreadListKey, RoomQueryKeys } from './keys';
import type { ChannelListPage, ChannelListRoom, RepliesLayoutPage, RoomMeta } from './types';

// Read positions in the cached room records (metadata, channel lists, replies layout) and the unread lists' rooms.
// Optimistic writes keep what they replace as snapshots and put them back on failure.

export type QuerySnapshot = readonly [QueryKey, unknown];

export function restoreQuerySnapshots(queryClient: QueryClient, snapshots: readonly QuerySnapshot[] | undefined): void {
  for (const [key, data] of snapshots ?? []) queryClient.setQueryData(key, data);
}

function pagesOf(data: unknown): ChannelListPage[] {
  if (!data || typeof data !== 'object') return [];
  const pages = (data as { pages?: unknown }).pages;
  return Array.isArray(pages) ? (pages as ChannelListPage[]) : [data as ChannelListPage];
}

function mapRooms(data: unknown, map: (rooms: ChannelListRoom[] | undefined) => ChannelListRoom[] | undefined): unknown {
  if (!data || typeof data !== 'object') return data;
  const mapPage = (page: ChannelListPage): ChannelListPage => {
    const next = { ...page };
    if (Array.isArray(page.rooms)) next.rooms = map(page.rooms) ?? [];
    if (Array.isArray(page.starred)) next.starred = map(page.starred);
    return next;
  };
  const infinite = data as InfiniteData<ChannelListPage>;
  if (Array.isArray(infinite.pages)) return { ...infinite, pages: infinite.pages.map(mapPage) };
  return mapPage(data as ChannelListPage);
}

function holdsRoom(data: unknown, roomId: string): boolean {
  return pagesOf(data).some((page) => page.rooms?.some((r) => r.id === roomId) || page.starred?.some((r) => r.id === roomId));
}

// ---- room metadata

export function cancelRoomMeta(queryClient: QueryClient, roomId: string): Promise<void> {
  return queryClient.cancelQueries({ queryKey: RoomQueryKeys.meta(roomId) });
}

/** Sets the room's cached read position; returns the metadata it replaced (nothing when none was cached). */
export function setRoomMetaLastRead(queryClient: QueryClient, roomId: string, messageId: string | null): QuerySnapshot | undefined {
  const key = RoomQueryKeys.meta(roomId);
  const previous = queryClient.getQueryData<RoomMeta>(key);
  if (!previous) return undefined;
  queryClient.setQueryData<RoomMeta>(key, { ...previous, lastReadMessageId: messageId });
  return [key, previous];
}

export function activeRoomMetaKeys(queryClient: QueryClient): QueryKey[] {
  return queryClient.getQueryCache().findAll({ predicate: (q) => isRoomMetaKey(q.queryKey), type: 'active' }).map((q) => q.queryKey);
}

// ---- channel lists

/** Sets the room's read position in every channel list that is not an unread list; returns what it replaced. */
export function setRoomLastReadInLists(queryClient: QueryClient, roomId: string, messageId: string | null): QuerySnapshot[] {
  const snapshots: QuerySnapshot[] = [];
  const queries = queryClient.getQueryCache().findAll({ predicate: (q) => isRoomListKey(q.queryKey) && !isUnreadListKey(q.queryKey) });
  for (const query of queries) {
    const data = query.state.data;
    if (!holdsRoom(data, roomId)) continue;
    snapshots.push([query.queryKey, data]);
    queryClient.setQueryData(
      query.queryKey,
      mapRooms(data, (rooms) => rooms?.map((room) => (room.id === roomId ? { ...room, lastReadMessageId: messageId } : room))),
    );
  }
  return snapshots;
}

// ---- unread lists

export function unreadListQueries(queryClient: QueryClient): Query[] {
  return queryClient.getQueryCache().findAll({ predicate: (q) => isUnreadListKey(q.queryKey) });
}

export function isFetching(query: Query): boolean {
  return query.state.fetchStatus === 'fetching';
}

/** A fetch of a further page, as opposed to a fetch of the whole list. */
export function isPageContinuationFetch(query: Query): boolean {
  const meta = query.state.fetchMeta as { fetchMore?: unknown } | null | undefined;
  return isFetching(query) && !!meta?.fetchMore;
}

export function unreadListHoldsRoom(query: Query, roomId: string): boolean {
  return holdsRoom(query.state.data, roomId);
}

export function removeRoomFromUnreadLists(queryClient: QueryClient, roomId: string): void {
  for (const query of unreadListQueries(queryClient)) {
    if (!holdsRoom(query.state.data, roomId)) continue;
    queryClient.setQueryData(query.queryKey, mapRooms(query.state.data, (rooms) => rooms?.filter((room) => room.id !== roomId)));
  }
}

/** Each unread list fetched before `before` keeps only the rooms `keep` accepts. */
export function keepRoomsInUnreadLists(queryClient: QueryClient, keep: (roomId: string) => boolean, before: number): void {
  for (const query of unreadListQueries(queryClient)) {
    if (query.state.data === undefined || query.state.dataUpdatedAt >= before) continue;
    queryClient.setQueryData(query.queryKey, mapRooms(query.state.data, (rooms) => rooms?.filter((room) => keep(room.id))), {
      updatedAt: query.state.dataUpdatedAt,
    });
  }
}

// ---- replies layout

type LayoutData = InfiniteData<RepliesLayoutPage, unknown>;

export function cancelRepliesLayout(queryClient: QueryClient): Promise<void> {
  return queryClient.cancelQueries({ queryKey: RoomQueryKeys.repliesLayout });
}

/** The thread's read position in the replies layout: undefined when the thread is not listed. */
export function threadLastRead(data: unknown, replyRootId: string): string | null | undefined {
  for (const page of (data as LayoutData | undefined)?.pages ?? []) {
    const thread = page.threads?.find((t) => t.replyRootId === replyRootId);
    if (thread) return thread.replyMembership?.lastReadMessageId ?? null;
  }
  return undefined;
}

/** Sets a listed thread's read position; returns the layout it replaced (nothing when none is cached). */
export function setThreadLastRead(queryClient: QueryClient, replyRootId: string, messageId: string | null): QuerySnapshot | undefined {
  const key = RoomQueryKeys.repliesLayout;
  const previous = queryClient.getQueryData<LayoutData>(key);
  if (!previous?.pages) return undefined;
  queryClient.setQueryData<LayoutData>(key, {
    ...previous,
    pages: previous.pages.map((page) => ({
      ...page,
      threads: (page.threads ?? []).map((thread) =>
        thread.replyRootId === replyRootId ? { ...thread, replyMembership: { ...(thread.replyMembership ?? {}), lastReadMessageId: messageId } } : thread,
      ),
    })),
  });
  return [key, previous];
}
