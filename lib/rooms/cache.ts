import type { Query, QueryClient } from '@tanstack/react-query';

import { isRoomDetailKey, isRoomListKey, isRoomMetaKey, isUnreadListKey, RoomQueryKeys, workspaceOfRoomKey } from './keys';

// The only code that knows how rooms are cached: room lists (one page, or infinite pages) with their "rooms" and
// "starred" arrays, and a room's metadata. Everything else calls these updaters.

interface ListRoom {
  id?: string;
  type?: string;
  updatedOn?: string;
  lastMessagePreview?: unknown;
  lastMessageSenderId?: unknown;
  [key: string]: unknown;
}

interface ListPage {
  rooms?: ListRoom[];
  starred?: ListRoom[];
  [key: string]: unknown;
}

const LISTS = ['rooms', 'starred'] as const;
type ListName = (typeof LISTS)[number];

function pagesOf(data: unknown): ListPage[] {
  if (!data || typeof data !== 'object') return [];
  const pages = (data as { pages?: unknown }).pages;
  if (Array.isArray(pages)) return pages.filter((p): p is ListPage => !!p && typeof p === 'object');
  return [data as ListPage];
}

function mapPages(data: unknown, map: (room: ListRoom, list: ListName) => ListRoom): unknown {
  if (!data || typeof data !== 'object') return data;
  const mapPage = (page: ListPage): ListPage => {
    const next = { ...page };
    for (const list of LISTS) {
      if (Array.isArray(page[list])) next[list] = page[list]!.map((room) => map(room, list));
    }
    return next;
  };
  const infinite = data as { pages?: unknown };
  if (Array.isArray(infinite.pages)) return { ...infinite, pages: (infinite.pages as ListPage[]).map(mapPage) };
  return mapPage(data as ListPage);
}

function roomsOf(data: unknown): ListRoom[] {
  return pagesOf(data).flatMap((page) => [...(page.rooms ?? []), ...(page.starred ?? [])]);
}

function roomLists(queryClient: QueryClient, workspaceId: string): Query[] {
  return queryClient.getQueryCache().findAll({ predicate: (q) => isRoomListKey(q.queryKey, workspaceId) });
}

/** The room's type as the cached lists of the workspace give it; nothing when unknown or when they disagree. */
export function findRoomType(queryClient: QueryClient, workspaceId: string | undefined, roomId: string): string | undefined {
  if (!workspaceId) return undefined;
  const types = new Set<string>();
  for (const query of roomLists(queryClient, workspaceId)) {
    for (const room of roomsOf(query.state.data)) if (room.id === roomId && typeof room.type === 'string') types.add(room.type);
  }
  return types.size === 1 ? [...types][0] : undefined;
}

// Which unread-list scope can hold a room of a given type.
const SCOPES_BY_ROOM_TYPE: Record<string, readonly string[]> = {
  CHANNEL: ['all', 'channels'],
  DM: ['all', 'dms'],
  LANDING_DM: ['all', 'dms'],
  THREAD: ['all', 'threads'],
  LIVE: [],
  LANDING_LIVE: [],
  LANDING_THREAD: [],
};

export function scopeHoldsRoomType(scope: string, roomType: string): boolean {
  const scopes = Object.prototype.hasOwnProperty.call(SCOPES_BY_ROOM_TYPE, roomType) ? SCOPES_BY_ROOM_TYPE[roomType] : ['all', 'threads'];
  return scopes.includes(scope);
}

/** A direct message by its metadata, else by the lists; a room known nowhere counts as one. */
export function isDirectMessage(queryClient: QueryClient, workspaceId: string | undefined, roomId: string): boolean {
  const meta = queryClient.getQueryData<{ isDm?: unknown; type?: unknown }>(RoomQueryKeys.meta(roomId));
  if (meta) return meta.isDm === true || meta.type === 'DM' || meta.type === 'LANDING_DM';
  const type = findRoomType(queryClient, workspaceId, roomId);
  return type === undefined || type === 'DM' || type === 'LANDING_DM';
}

// ---- the newest message of a room in its lists

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

export function uuidV7Time(id: string | undefined): number | undefined {
  if (!id || !UUID_V7.test(id)) return undefined;
  return parseInt(id.replace(/-/g, '').slice(0, 12), 16);
}

function parseTime(value: unknown): number | undefined {
  if (typeof value !== 'string' && typeof value !== 'number') return undefined;
  const time = new Date(value).getTime();
  return Number.isNaN(time) ? undefined : time;
}

export interface RoomTimestampUpdate {
  messageId?: string;
  timestamp?: string;
  preview?: unknown;
  senderId?: unknown;
}

function waitForFetch(queryClient: QueryClient, query: Query): Promise<void> {
  if (query.state.fetchStatus === 'idle') return Promise.resolve();
  return new Promise((resolve) => {
    const stop = queryClient.getQueryCache().subscribe((event) => {
      if (event.query !== query) return;
      if (query.state.fetchStatus === 'idle' || event.type === 'removed') {
        stop();
        resolve();
      }
    });
  });
}

/** Moves a room's time and last-message preview forward in every cached list of the workspace that holds it. */
export async function updateRoomTimestampInCache(
  queryClient: QueryClient,
  workspaceId: string,
  roomId: string,
  update: RoomTimestampUpdate,
  now: () => number = Date.now,
): Promise<void> {
  const time = parseTime(update.timestamp) ?? uuidV7Time(update.messageId) ?? now();
  const updatedOn = new Date(time).toISOString();
  const updateSeconds = Math.floor(time / 1000);
  const hasPreview = update.preview !== undefined && update.preview !== null;
  const hasSender = update.senderId !== undefined && update.senderId !== null;

  const merge = (room: ListRoom, keepFetched?: { preview: unknown; senderId: unknown }): ListRoom => {
    if (room.id !== roomId) return room;
    const own = parseTime(room.updatedOn);
    const next: ListRoom = { ...room, updatedOn: own !== undefined && own > time ? room.updatedOn : updatedOn };
    const fetchedNewer = !!keepFetched && own !== undefined && Math.floor(own / 1000) >= updateSeconds;
    const serverWins = fetchedNewer && (room.lastMessagePreview !== keepFetched!.preview || room.lastMessageSenderId !== keepFetched!.senderId);
    if (!serverWins) {
      if (hasPreview) next.lastMessagePreview = update.preview;
      if (hasSender) next.lastMessageSenderId = update.senderId;
    }
    return next;
  };

  // Lists being fetched right now may come back without this message: apply again when they land.
  const inFlight = roomLists(queryClient, workspaceId)
    .filter((q) => q.state.fetchStatus === 'fetching')
    .map((query) => {
      const noted: Record<ListName, { preview: unknown; senderId: unknown } | undefined> = { rooms: undefined, starred: undefined };
      for (const page of pagesOf(query.state.data)) {
        for (const list of LISTS) {
          const room = page[list]?.find((r) => r.id === roomId);
          if (room && !noted[list]) noted[list] = { preview: room.lastMessagePreview, senderId: room.lastMessageSenderId };
        }
      }
      return { query, noted };
    });

  queryClient.setQueriesData({ predicate: (q) => isRoomListKey(q.queryKey, workspaceId) }, (data: unknown) => mapPages(data, (room) => merge(room)));

  await Promise.all(
    inFlight.map(async ({ query, noted }) => {
      await waitForFetch(queryClient, query);
      if (query.state.data === undefined) return;
      queryClient.setQueryData(query.queryKey, (data: unknown) =>
        mapPages(data, (room, list) => merge(room, noted[list] ?? { preview: undefined, senderId: undefined })),
      );
    }),
  );
}

// ---- unread lists

const unreadList = (q: Query) => isUnreadListKey(q.queryKey);

/**
 * True when a room with news may be missing from an unread list on screen: one whose scope can hold the room (any,
 * when its type is unknown) and that does not hold it yet.
 */
export function shownUnreadListsMissRoom(queryClient: QueryClient, workspaceId: string | undefined, roomId: string): boolean {
  const active = queryClient.getQueryCache().findAll({ predicate: unreadList, type: 'active' });
  if (active.length === 0) return false;
  const type = findRoomType(queryClient, workspaceId, roomId);
  return active.some(
    (q) => (type === undefined || scopeHoldsRoomType(String(q.queryKey[3]), type)) && !roomsOf(q.state.data).some((room) => room.id === roomId),
  );
}

/** Unread lists off screen are fetched again when next shown. */
export function markHiddenUnreadListsStale(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ predicate: unreadList, type: 'inactive', refetchType: 'none' });
}

export function invalidateUnreadLists(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ predicate: unreadList });
}

// ---- invalidations

export function invalidateRoomLists(queryClient: QueryClient, workspaceId: string): void {
  void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.channelLists(workspaceId) });
}

/** One room's metadata, or every room's without an id. */
export function invalidateRoomMeta(queryClient: QueryClient, roomId?: string): void {
  void queryClient.invalidateQueries({ predicate: (q) => isRoomMetaKey(q.queryKey, roomId) });
}

/** A room's own queries other than its metadata. */
export function invalidateRoomDetails(queryClient: QueryClient, roomId: string): void {
  void queryClient.invalidateQueries({ predicate: (q) => isRoomDetailKey(q.queryKey, roomId) });
}

export function invalidateRepliesLayout(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.repliesLayout });
}

export function invalidateLandingThreads(queryClient: QueryClient, workspaceId: string): void {
  void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingThread(workspaceId) });
}

// The landing direct messages are dropped, not refetched: they are read again when shown.
export function removeLandingDms(queryClient: QueryClient, workspaceId: string): void {
  queryClient.removeQueries({ queryKey: RoomQueryKeys.landingDm(workspaceId) });
}

export function invalidateLiveRooms(queryClient: QueryClient, workspaceId: string): void {
  void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.liveRooms(workspaceId) });
  void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingLive(workspaceId) });
}

// ---- after a gap in the stream

/** The workspaces with rooms in the cache, the active one first. */
export function workspacesWithRooms(queryClient: QueryClient, active: string | undefined): string[] {
  const ids = new Set<string>();
  if (active) ids.add(active);
  for (const query of queryClient.getQueryCache().getAll()) {
    const workspaceId = workspaceOfRoomKey(query.queryKey);
    if (workspaceId) ids.add(workspaceId);
  }
  return [...ids];
}

/** Stops, without a trace, every room fetch the refetch after a gap replaces. */
export function cancelRoomQueries(queryClient: QueryClient, workspaceIds: string[]): Promise<unknown> {
  const silent = { silent: true };
  const cancels: Promise<void>[] = [];
  for (const ws of workspaceIds) {
    for (const key of [RoomQueryKeys.channelLists(ws), RoomQueryKeys.landingThread(ws), RoomQueryKeys.landingDm(ws), RoomQueryKeys.landingLive(ws), RoomQueryKeys.liveRooms(ws)]) {
      cancels.push(queryClient.cancelQueries({ queryKey: key }, silent));
    }
  }
  cancels.push(queryClient.cancelQueries({ predicate: (q) => isRoomMetaKey(q.queryKey) }, silent));
  cancels.push(queryClient.cancelQueries({ queryKey: RoomQueryKeys.repliesLayout }, silent));
  return Promise.all(cancels);
}
