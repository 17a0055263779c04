import type { Query, QueryClient } from '@tanstack/react-query';

import { keysToCamelCase } from '@/lib/api';

import {
  ESSEEventType,
  getSSEValue,
  isSSEEnvelope,
  resolveSSEEventType,
  scopeHoldsRoomType,
  SSE_EVENT_TYPE_TO_LEGACY,
  SSE_PROTOCOL_VERSION,
} from './protocol';
import { RoomQueryKeys, WORKSPACE_SCOPED_ROOM_KEYS, NotificationQueryKeys } from './queryKeys';
import { isRoomMetaKey, isUnreadListKey, type ReadStateRefresher } from './refresh';

export interface StreamNotification {
  id?: string;
  type?: string;
  entityType?: string;
  [key: string]: unknown;
}

/** The desktop notification bridge, when the page runs in the shell. */
export interface DesktopNotificationContext {
  accountId: string | undefined;
  notify(notification: StreamNotification, accountId: string | undefined, isStillCurrent: () => boolean): void;
  isAccountCurrent(accountId: string | undefined): boolean;
}

export interface SSEHandlerContext {
  queryClient: QueryClient;
  refresher: ReadStateRefresher;
  getActiveWorkspaceId(): string | undefined;
  getUserId(): string | undefined;
  getDesktopNotificationContext(): DesktopNotificationContext | undefined;
  invalidateChannelList(workspaceId: string): void;
  onStreamOpened(): void;
  onActivity(): void;
  isCurrentConnection(): boolean;
}

export interface EventSourceLike {
  addEventListener(type: string, listener: (event: MessageEvent) => void): void;
}

// ---- newest message per room, kept for the life of the page

export interface NewestMessage {
  messageId: string;
  previewRevision: number;
}

export const newestMessages = new Map<string, NewestMessage>();

/** Records the event when it is news; false for one that is older than, or the same as, what was applied. */
export function acceptNewestMessage(
  record: Map<string, NewestMessage>,
  roomId: string,
  messageId: string,
  previewRevision: number,
): boolean {
  const seen = record.get(roomId);
  if (seen && (seen.messageId > messageId || (seen.messageId === messageId && seen.previewRevision >= previewRevision))) return false;
  record.set(roomId, { messageId, previewRevision });
  return true;
}

// ---- room lists in the cache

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

function pagesOf(data: unknown): ListPage[] {
  if (!data || typeof data !== 'object') return [];
  const pages = (data as { pages?: unknown }).pages;
  if (Array.isArray(pages)) return pages.filter((p): p is ListPage => !!p && typeof p === 'object');
  return [data as ListPage];
}

function mapPages(data: unknown, map: (room: ListRoom, list: 'rooms' | 'starred') => ListRoom): unknown {
  if (!data || typeof data !== 'object') return data;
  const mapPage = (page: ListPage): ListPage => {
    const next = { ...page };
    for (const list of ['rooms', 'starred'] as const) {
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

function isRoomListKey(key: readonly unknown[], workspaceId?: string): boolean {
  return key[0] === 'room' && key[1] === 'channelList' && (workspaceId === undefined || key[2] === workspaceId);
}

function roomLists(queryClient: QueryClient, workspaceId: string): Query[] {
  return queryClient.getQueryCache().findAll({ predicate: (q) => isRoomListKey(q.queryKey, workspaceId) });
}

// The room's type as the cached lists of the workspace give it; nothing when unknown or when they disagree.
function findRoomType(queryClient: QueryClient, workspaceId: string | undefined, roomId: string): string | undefined {
  if (!workspaceId) return undefined;
  const types = new Set<string>();
  for (const query of roomLists(queryClient, workspaceId)) {
    for (const room of roomsOf(query.state.data)) if (room.id === roomId && typeof room.type === 'string') types.add(room.type);
  }
  return types.size === 1 ? [...types][0] : undefined;
}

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
      const noted: Record<'rooms' | 'starred', { preview: unknown; senderId: unknown } | undefined> = { rooms: undefined, starred: undefined };
      for (const page of pagesOf(query.state.data)) {
        for (const list of ['rooms', 'starred'] as const) {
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

// ---- gap recovery

function workspacesInCache(queryClient: QueryClient, active: string | undefined): string[] {
  const ids = new Set<string>();
  if (active) ids.add(active);
  for (const query of queryClient.getQueryCache().getAll()) {
    const key = query.queryKey;
    if (key[0] === 'room' && (WORKSPACE_SCOPED_ROOM_KEYS as readonly unknown[]).includes(key[1]) && typeof key[2] === 'string') ids.add(key[2]);
  }
  return [...ids];
}

export async function resyncFromServerState(context: SSEHandlerContext, activeWorkspaceId: string | undefined): Promise<void> {
  const { queryClient, refresher } = context;
  try {
    const workspaces = workspacesInCache(queryClient, activeWorkspaceId);
    const silent = { silent: true };
    const cancels: Promise<void>[] = [queryClient.cancelQueries({ queryKey: NotificationQueryKeys.all }, silent)];
    for (const ws of workspaces) {
      for (const key of [RoomQueryKeys.channelLists(ws), RoomQueryKeys.landingThread(ws), RoomQueryKeys.landingDm(ws), RoomQueryKeys.landingLive(ws), RoomQueryKeys.liveRooms(ws)]) {
        cancels.push(queryClient.cancelQueries({ queryKey: key }, silent));
      }
    }
    cancels.push(queryClient.cancelQueries({ predicate: (q) => isRoomMetaKey(q.queryKey) }, silent));
    cancels.push(queryClient.cancelQueries({ queryKey: RoomQueryKeys.repliesLayout }, silent));
    await Promise.all(cancels);

    refresher.scheduleNotificationsRefresh();
    for (const ws of workspaces) {
      void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingThread(ws) });
      queryClient.removeQueries({ queryKey: RoomQueryKeys.landingDm(ws) });
      void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.liveRooms(ws) });
      void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingLive(ws) });
      context.invalidateChannelList(ws);
    }
    refresher.scheduleRoomMetaRefresh();
    refresher.scheduleRepliesLayoutRefresh();
  } catch (error) {
    console.error('Error refetching state after stream gap:', error);
  }
}

// ---- handlers

type Handler = (data: Record<string, unknown>, context: SSEHandlerContext) => void;

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function concernedWorkspaces(context: SSEHandlerContext, data: unknown): string[] {
  const ids: string[] = [];
  const active = context.getActiveWorkspaceId();
  if (active) ids.push(active);
  const named = text(getSSEValue(data, 'workspace_id', 'workspaceId'));
  if (named && named !== active) ids.push(named);
  return ids;
}

function listHoldsRoom(data: unknown, roomId: string): boolean {
  return roomsOf(data).some((room) => room.id === roomId);
}

function updateUnreadLists(context: SSEHandlerContext, roomId: string): void {
  const { queryClient } = context;
  const unread = (q: Query) => isUnreadListKey(q.queryKey);
  const active = queryClient.getQueryCache().findAll({ predicate: unread, type: 'active' });
  if (active.length > 0) {
    const type = findRoomType(queryClient, context.getActiveWorkspaceId(), roomId);
    const couldHold = active.some((q) => (type === undefined || scopeHoldsRoomType(String(q.queryKey[3]), type)) && !listHoldsRoom(q.state.data, roomId));
    if (couldHold) {
      context.refresher.scheduleUnreadRoomListRefresh();
      return;
    }
  }
  void queryClient.invalidateQueries({ predicate: unread, type: 'inactive', refetchType: 'none' });
}

function isDirectMessage(context: SSEHandlerContext, roomId: string): boolean {
  const meta = context.queryClient.getQueryData<{ isDm?: unknown; type?: unknown }>(RoomQueryKeys.meta(roomId));
  if (meta) return meta.isDm === true || meta.type === 'DM' || meta.type === 'LANDING_DM';
  const type = findRoomType(context.queryClient, context.getActiveWorkspaceId(), roomId);
  return type === undefined || type === 'DM' || type === 'LANDING_DM';
}

const HANDLERS: Partial<Record<string, Handler>> = {
  [ESSEEventType.Connected]: (data, context) => {
    if (isSSEEnvelope(data) && data.v !== SSE_PROTOCOL_VERSION) {
      console.warn(`SSE protocol version mismatch: expected ${SSE_PROTOCOL_VERSION}, got ${data.v}`);
    }
    context.onStreamOpened();
  },

  [ESSEEventType.Heartbeat]: () => {},

  [ESSEEventType.NotificationNew]: (data, context) => {
    const raw = getSSEValue(data, 'notification', 'notification');
    const notification = keysToCamelCase<StreamNotification | undefined>(raw);
    if (!notification || typeof notification !== 'object' || !notification.id) return;
    context.refresher.scheduleNotificationsRefresh();
    if (notification.type === 'MENTION' && notification.entityType === 'channel') context.refresher.scheduleUnreadRoomListRefresh();
    const desktop = context.getDesktopNotificationContext();
    if (desktop) {
      const accountId = desktop.accountId;
      desktop.notify(notification, accountId, () => desktop.isAccountCurrent(accountId) && context.isCurrentConnection());
    }
  },

  [ESSEEventType.ChannelLastMessageUpdated]: (data, context) => {
    const roomId = text(getSSEValue(data, 'channel_id', 'channelId'));
    const preview = getSSEValue(data, 'last_message_preview', 'lastMessagePreview');
    const senderId = getSSEValue(data, 'last_message_sender_id', 'lastMessageSenderId');
    const messageId = text(getSSEValue(data, 'last_message_id', 'lastMessageId'));
    const timestamp = text(getSSEValue(data, 'timestamp'));
    const revision = getSSEValue(data, 'preview_revision', 'previewRevision');
    const previewRevision = Number.isSafeInteger(revision) && (revision as number) > 0 ? (revision as number) : 0;

    const stale = !!roomId && !!messageId && !acceptNewestMessage(newestMessages, roomId, messageId, previewRevision);
    const workspaceId = context.getActiveWorkspaceId();
    if (!stale && roomId && workspaceId) {
      void updateRoomTimestampInCache(context.queryClient, workspaceId, roomId, { messageId, timestamp, preview, senderId });
    }
    const sender = typeof senderId === 'string' ? senderId.replace(/^user:/, '') : undefined;
    if (sender !== undefined && sender === context.getUserId()) return;
    context.refresher.scheduleUnreadCountReconcile();
    if (roomId) updateUnreadLists(context, roomId);
  },

  [ESSEEventType.ChannelLayoutChanged]: (data, context) => {
    const { queryClient } = context;
    for (const ws of concernedWorkspaces(context, data)) {
      void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingThread(ws) });
      context.invalidateChannelList(ws);
      context.refresher.scheduleRoomMetaRefresh();
    }
    const roomId = text(getSSEValue(data, 'channel_id', 'channelId'));
    if (roomId) {
      void queryClient.invalidateQueries({
        predicate: (q) => q.queryKey[0] === 'room' && q.queryKey[1] === 'room' && q.queryKey[2] === roomId && q.queryKey[3] !== 'meta',
      });
    }
  },

  [ESSEEventType.ChannelDmsChanged]: (data, context) => {
    for (const ws of concernedWorkspaces(context, data)) {
      context.queryClient.removeQueries({ queryKey: RoomQueryKeys.landingDm(ws) });
      context.invalidateChannelList(ws);
      context.refresher.scheduleRoomMetaRefresh();
    }
  },

  [ESSEEventType.ChannelLiveChanged]: (data, context) => {
    for (const ws of concernedWorkspaces(context, data)) {
      void context.queryClient.invalidateQueries({ queryKey: RoomQueryKeys.liveRooms(ws) });
      void context.queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingLive(ws) });
      context.refresher.scheduleRoomMetaRefresh();
    }
  },

  [ESSEEventType.ReadStateChanged]: (data, context) => {
    const { refresher } = context;
    const scope = text(getSSEValue(data, 'scope'));
    if (!scope) return;
    const roomId = text(getSSEValue(data, 'channel_id', 'channelId'));
    const isRead = getSSEValue(data, 'is_read', 'isRead') === true;

    let drop: Promise<void> | undefined;
    if (!isRead) refresher.scheduleUnreadRoomListRefresh();
    else if (scope === 'channel' && roomId) drop = refresher.dropRoomFromUnreadLists(roomId, 'mentions');
    else if (scope === 'mark_all' && roomId) drop = refresher.dropRoomFromUnreadLists(roomId, 'mentions_or_messages');
    else if (scope === 'notification' || scope === 'mark_all') refresher.scheduleUnreadRoomListRefresh();

    if (scope === 'channel' && roomId) {
      refresher.scheduleRoomMetaRefresh(roomId);
      if (isDirectMessage(context, roomId)) refresher.scheduleNotificationListRefresh();
    } else if (scope === 'thread') {
      refresher.scheduleRepliesLayoutRefresh();
      refresher.scheduleNotificationListRefresh();
    } else if (scope === 'notification' || scope === 'mark_all') {
      refresher.scheduleNotificationListRefresh();
    }

    if (drop) void drop.then(() => refresher.scheduleUnreadCountReconcile(), () => refresher.scheduleUnreadCountReconcile());
    else refresher.scheduleUnreadCountReconcile();
  },
};

// Every handled type is listened to under its name and its older name ("system:error" only by the stream's own
// error listener, under the older name).
export const HANDLED_EVENT_TYPES = Object.keys(HANDLERS) as ESSEEventType[];

const LEGACY_TO_TYPE = new Map<string, string>(Object.entries(SSE_EVENT_TYPE_TO_LEGACY).map(([type, legacy]) => [legacy, type]));

export function handleSSEEvent(listenerType: string, rawData: unknown, context: SSEHandlerContext): void {
  if (!context.isCurrentConnection()) return;
  context.onActivity();
  let parsed: unknown;
  if (typeof rawData === 'string' && rawData !== '') {
    try {
      parsed = JSON.parse(rawData);
    } catch {
      parsed = undefined;
    }
  }
  let data: Record<string, unknown>;
  if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) data = parsed as Record<string, unknown>;
  else if (listenerType === ESSEEventType.Connected || listenerType === SSE_EVENT_TYPE_TO_LEGACY[ESSEEventType.Connected]) data = {};
  else {
    console.warn(`Malformed SSE event: ${listenerType}`);
    return;
  }
  const type = resolveSSEEventType(data, LEGACY_TO_TYPE.get(listenerType) ?? listenerType);
  try {
    HANDLERS[type]?.(data, context);
  } catch (error) {
    console.error(`Error processing SSE event ${type}:`, error);
  }
}

export function registerSSEHandlers(eventSource: EventSourceLike, context: SSEHandlerContext): void {
  for (const type of HANDLED_EVENT_TYPES) {
    const listener = (event: MessageEvent) => handleSSEEvent(type, event.data, context);
    eventSource.addEventListener(type, listener);
    eventSource.addEventListener(SSE_EVENT_TYPE_TO_LEGACY[type], listener);
  }
}
