import type { InfiniteData, QueryClient } from '@tanstack/react-query';

import { readPositionAdvances } from '@/lib/messages';

import { isRoomListKey, RoomQueryKeys } from './keys';
import type { ChannelListPage, ChannelListRoom, RepliesLayoutPage, RepliesLayoutThread } from './types';

// The cached shapes of the channel lists (infinite pages of {rooms, starred}) and the replies layout (infinite
// pages of {threads}), and their updaters.

type ListData = InfiniteData<ChannelListPage, unknown>;

/** The rooms of every page, each room once. */
export function flattenChannelList(data: ListData | undefined): ChannelListRoom[] {
  const seen = new Set<string>();
  const rooms: ChannelListRoom[] = [];
  for (const page of data?.pages ?? []) {
    for (const room of page.rooms ?? []) {
      if (seen.has(room.id)) continue;
      seen.add(room.id);
      rooms.push(room);
    }
  }
  return rooms;
}

/** Whether a list of a scope holds a room: never a live room or the landing thread. */
export function roomBelongsToScope(room: Partial<ChannelListRoom>, scope: string): boolean {
  if (room.isLive || room.type === 'LIVE' || room.type === 'LANDING_LIVE' || room.type === 'LANDING_THREAD') return false;
  if (scope === 'all') return true;
  if (scope === 'dms') return !!room.isDm;
  if (scope === 'threads') return !!room.isThread;
  if (scope === 'channels') return !room.isDm && !room.isThread;
  return false;
}

function listQueries(queryClient: QueryClient, workspaceId: string) {
  return queryClient.getQueryCache().findAll({ predicate: (q) => isRoomListKey(q.queryKey, workspaceId) });
}

function mapListPages(data: unknown, map: (page: ChannelListPage, index: number) => ChannelListPage): unknown {
  const pages = (data as ListData | undefined)?.pages;
  if (!Array.isArray(pages)) return data;
  return { ...(data as ListData), pages: pages.map(map) };
}

/** Archiving: the room leaves every list and starred list of the workspace. */
export function removeRoomFromLists(queryClient: QueryClient, workspaceId: string, roomId: string): void {
  for (const query of listQueries(queryClient, workspaceId)) {
    queryClient.setQueryData(query.queryKey, (data: unknown) =>
      mapListPages(data, (page) => ({
        ...page,
        rooms: (page.rooms ?? []).filter((room) => room.id !== roomId),
        ...(page.starred ? { starred: page.starred.filter((room) => room.id !== roomId) } : {}),
      })),
    );
  }
}

const isContinuation = (key: readonly unknown[]) => key[4] === 'starred' && key[5] === 'continuation';

/**
 * Starring or unstarring: the room's isStarred in every list of a scope it belongs to; it leaves the starred lists and,
 * when starred, comes first in each (with the last-message facts of every cached copy).
 */
export function setRoomStarredInLists(queryClient: QueryClient, workspaceId: string, roomId: string, starred: boolean): void {
  const queries = listQueries(queryClient, workspaceId);
  // Every cached copy, oldest first, so the newest copy's last-message facts win.
  const copies: ChannelListRoom[] = [];
  for (const query of queries) {
    for (const page of (query.state.data as ListData | undefined)?.pages ?? []) {
      for (const room of [...(page.rooms ?? []), ...(page.starred ?? [])]) if (room.id === roomId) copies.push(room);
    }
  }
  copies.sort((a, b) => time(a.updatedOn) - time(b.updatedOn));
  const merged: ChannelListRoom | undefined = copies.length > 0 ? Object.assign({}, ...copies) : undefined;
  for (const query of queries) {
    const scope = String(query.queryKey[3]);
    if (!merged || !roomBelongsToScope(merged, scope)) continue;
    const entry = { ...merged, isStarred: starred };
    const continuation = isContinuation(query.queryKey);
    queryClient.setQueryData(query.queryKey, (data: unknown) =>
      mapListPages(data, (page, index) => {
        if (continuation) {
          const rooms = (page.rooms ?? []).filter((room) => room.id !== roomId);
          return { ...page, rooms };
        }
        const next: ChannelListPage = { ...page, rooms: (page.rooms ?? []).map((room) => (room.id === roomId ? { ...room, isStarred: starred } : room)) };
        if (page.starred || (index === 0 && starred)) {
          const rest = (page.starred ?? []).filter((room) => room.id !== roomId);
          next.starred = starred && index === 0 ? [entry, ...rest] : rest;
        }
        return next;
      }),
    );
  }
}

// ---- replies layout

type LayoutData = InfiniteData<RepliesLayoutPage, unknown>;

function time(value: string | undefined | null): number {
  const ms = value ? Date.parse(value) : NaN;
  return Number.isNaN(ms) ? -8.64e15 : ms;
}

/**
 * Brings a thread's entry in the replies layout up to date with what its history shows: a listed thread's read
 * position moves forward (unless `canAdvance` says no); an unlisted one is built and put in place by its activity.
 */
export function syncThreadInRepliesLayout(
  queryClient: QueryClient,
  entry: RepliesLayoutThread,
  canAdvance: () => boolean,
): void {
  const data = queryClient.getQueryData<LayoutData>(RoomQueryKeys.repliesLayout);
  if (!data?.pages?.length) return;
  const nextRead = entry.replyMembership?.lastReadMessageId;
  const listed = data.pages.some((page) => page.threads?.some((thread) => thread.replyRootId === entry.replyRootId));
  if (listed) {
    let changed = false;
    const pages = data.pages.map((page) => ({
      ...page,
      threads: (page.threads ?? []).map((thread) => {
        if (thread.replyRootId !== entry.replyRootId) return thread;
        const current = thread.replyMembership?.lastReadMessageId;
        if (!nextRead || nextRead === current || !readPositionAdvances(nextRead, current) || !canAdvance()) return thread;
        changed = true;
        return { ...thread, replyMembership: { ...(thread.replyMembership ?? {}), lastReadMessageId: nextRead } };
      }),
    }));
    if (changed) queryClient.setQueryData<LayoutData>(RoomQueryKeys.repliesLayout, { ...data, pages });
    return;
  }
  const first = data.pages[0];
  const threads = [...(first.threads ?? [])];
  const activity = time(entry.replyMetadata?.lastActivityAt);
  const at = threads.findIndex((thread) => time(thread.replyMetadata?.lastActivityAt) < activity);
  threads.splice(at === -1 ? threads.length : at, 0, entry);
  queryClient.setQueryData<LayoutData>(RoomQueryKeys.repliesLayout, { ...data, pages: [{ ...first, threads }, ...data.pages.slice(1)] });
}

/**
 * A room that just became active goes first in the first page of a workspace's lists of the given scopes (filter
 * "all"), or takes its new facts where it is already listed.
 */
export function putRoomFirstInLists(queryClient: QueryClient, workspaceId: string, scopes: readonly string[], room: ChannelListRoom): void {
  for (const scope of scopes) {
    const key = RoomQueryKeys.channelList(workspaceId, scope, 'all');
    queryClient.setQueryData(key, (data: unknown) => {
      const pages = (data as ListData | undefined)?.pages;
      if (!Array.isArray(pages) || pages.length === 0) return data;
      const listed = pages.some((page) => (page.rooms ?? []).some((r) => r.id === room.id));
      if (listed) return mapListPages(data, (page) => ({ ...page, rooms: (page.rooms ?? []).map((r) => (r.id === room.id ? { ...r, ...room } : r)) }));
      return mapListPages(data, (page, index) => (index === 0 ? { ...page, rooms: [room, ...(page.rooms ?? [])] } : page));
    });
  }
}
