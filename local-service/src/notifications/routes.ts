import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';
import type { ServiceState } from '../state';
import { boolParam, decodeCursor, encodeCursor, objectBody, signedIn, type ChatContext } from '../chat/guard';
import type { ChatStore } from '../chat/store';

import { NotificationBook, type NotificationRecord } from './book';
import { canNotifyNow, defaultSettings, settingsProblem, type NotificationSettings } from './settings';

// The notifications API over the book: the list (newest first, paged by cursor), read and unread marks, deletes,
// and the person's notification settings. Every change is told to the person's other streams.

export const NOTIFICATION_PAGE_SIZE = 20;

const BASE = '/api/v1/notifications';

const iso = (ms: number) => new Date(ms).toISOString();

export function notificationToWire(book: NotificationBook, record: NotificationRecord): Record<string, unknown> {
  const read = book.isRead(record);
  return {
    id: record.id,
    type: record.type,
    entity_id: record.roomId,
    entity_type: 'channel',
    workspace_id: record.workspaceId,
    user_id: record.userId,
    title: record.title,
    message: record.message,
    is_read: read,
    read_at: read && record.readMark ? iso(record.readMark.at) : null,
    created_at: iso(record.createdAt),
    // A read reply row stands for no unread replies, however it came to be read.
    meta: read && record.type === 'THREAD_REPLY' ? { ...record.meta, unread_count: 0 } : record.meta,
  };
}

type Position = { at: number; seq: number };
const isPosition = (value: unknown): value is Position =>
  !!value && typeof value === 'object' && typeof (value as Position).at === 'number' && typeof (value as Position).seq === 'number';

// Newest first; within one millisecond the later change first, so that a cursor names one place.
const newestFirst = (a: NotificationRecord, b: NotificationRecord) => b.createdAt - a.createdAt || b.seq - a.seq;
const after = (record: NotificationRecord, position: Position) =>
  record.createdAt < position.at || (record.createdAt === position.at && record.seq < position.seq);

export interface NotificationService {
  book(): NotificationBook;
}

export function registerNotificationApi(router: Router, state: ServiceState, chat: ChatContext): NotificationService {
  let book: NotificationBook;
  const attach = (store: ChatStore) => {
    book = new NotificationBook(store, (record) =>
      chat.notify?.(record.userId, 'notification:new', { notification: notificationToWire(book, record) }),
    );
    store.observers.push({
      messageStored: (room, message) => book.messageStored(room, message),
      reactionAdded: (room, message, userId, emoji, at) => book.reactionAdded(room, message, userId, emoji, at),
    });
  };
  chat.afterReseed?.push(attach);
  attach(chat.store());

  chat.notificationCounts = {
    unreadOthersByRoom: (userId) => book.unreadOthersByRoom(userId),
  };
  chat.onMarkAllRead = (userId, channelId) => {
    book.markAll(userId, channelId ?? undefined);
    chat.notify?.(userId, 'read_state:changed', { scope: 'mark_all', ...(channelId ? { channel_id: channelId } : {}), is_read: true });
  };

  let settings = new Map<string, NotificationSettings>();
  state.onReset(() => {
    settings = new Map();
  });

  router.get(BASE, (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const params = ctx.url.searchParams;
    const types = params.getAll('types').filter(Boolean);
    const isRead = boolParam(params.get('is_read'), 'is_read');
    const position = decodeCursor(params.get('cursor'), isPosition);
    const rows = book
      .of(person.userId)
      .filter((n) => (types.length === 0 || types.includes(n.type)) && (isRead === undefined || book.isRead(n) === isRead))
      .sort(newestFirst)
      .filter((n) => !position || after(n, position));
    const page = rows.slice(0, NOTIFICATION_PAGE_SIZE);
    const last = page[page.length - 1];
    sendJson(ctx.res, 200, {
      notifications: page.map((n) => notificationToWire(book, n)),
      next_cursor: rows.length > page.length && last ? encodeCursor({ at: last.createdAt, seq: last.seq }) : null,
    });
  });

  const mark = (read: boolean) => (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const record = book.find(person.userId, ctx.params.id ?? '');
    if (!record) {
      sendError(ctx.res, 404, { error: 'Notification not found.', code: 'notification_not_found' });
      return;
    }
    book.mark(record, read);
    chat.notify?.(person.userId, 'read_state:changed', { scope: 'notification', notification_id: record.id, channel_id: record.roomId, is_read: read });
    sendJson(ctx.res, 200, read ? { notification_id: record.id } : { notification_id: record.id, unread_count: record.meta.unread_count ?? 1 });
  };
  router.add('PATCH', `${BASE}/:id/read`, mark(true));
  router.add('PATCH', `${BASE}/:id/unread`, mark(false));

  // Before "/:id", which would take "delete_all" for an id.
  router.delete(`${BASE}/delete_all`, (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    book.removeRead(person.userId, ctx.url.searchParams.get('workspace_id') || undefined);
    sendJson(ctx.res, 200, { success: true });
  });

  router.delete(`${BASE}/:id`, (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    if (!book.remove(person.userId, ctx.params.id ?? '')) {
      sendError(ctx.res, 404, { error: 'Notification not found.', code: 'notification_not_found' });
      return;
    }
    sendJson(ctx.res, 200, { success: true });
  });

  router.get('/api/v1/users/me/notification-settings', (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const mine = settings.get(person.userId) ?? defaultSettings();
    sendJson(ctx.res, 200, { ...mine, can_notify_now: mine.can_notify_now_override ?? canNotifyNow(mine, new Date()), can_notify_now_override: undefined });
  });

  // ---- control: a person's settings set outright (and, for tests, whether they may be notified now)

  router.put('/__local/notifications/settings', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const person = chat.store().people().find((p) => p.email === email);
    if (!person) throw new BadRequest('email must name someone in the workspace');
    const next: NotificationSettings = { ...defaultSettings(), ...(settings.get(person.userId) ?? {}) };
    if (body.settings !== undefined) Object.assign(next, objectBody(body.settings));
    if (body.can_notify_now !== undefined && body.can_notify_now !== null && typeof body.can_notify_now !== 'boolean') {
      throw new BadRequest('can_notify_now must be a boolean or null');
    }
    if (body.can_notify_now !== undefined) next.can_notify_now_override = body.can_notify_now ?? undefined;
    const problem = settingsProblem(next);
    if (problem) throw new BadRequest(problem);
    settings.set(person.userId, next);
    sendEmpty(res);
  });

  router.get('/__local/notifications/list', ({ res, url }) => {
    const email = (url.searchParams.get('email') ?? '').trim().toLowerCase();
    const person = chat.store().people().find((p) => p.email === email);
    if (!person) throw new BadRequest('email must name someone in the workspace');
    sendJson(res, 200, { notifications: book.of(person.userId).slice().sort(newestFirst).map((n) => notificationToWire(book, n)) });
  });

  return { book: () => book };
}
