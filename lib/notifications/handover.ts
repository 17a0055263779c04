import { keysToCamelCase } from '@/lib/api';
import { NOTIFICATIONS_ROUTE, safeReturnTo } from '@/lib/routes';
import { getSharedItem, PENDING_NOTIFICATION_ROUTE, removeSharedItem, setSharedItem } from '@/lib/storage';

import type { Notification } from './types';

// A notification handed over in a URL (from a browser push or a deep link) and the route kept across an account
// switch. What arrives here is outside input: routes are computed from the record later, and a stored route is
// followed only when it is a path of this app.

export const PENDING_NOTIFICATION_ROUTE_MAX_AGE_MS = 30000;

type Source = Record<string, unknown>;

const isObject = (value: unknown): value is Source => !!value && typeof value === 'object' && !Array.isArray(value);

function firstText(...values: unknown[]): string | undefined {
  for (const value of values) if (typeof value === 'string' && value !== '') return value;
  return undefined;
}

/** `meta` as an object: given as one, or as a JSON text of one; anything else is empty. */
function metaObject(meta: unknown): Source {
  if (isObject(meta)) return meta;
  if (typeof meta === 'string') {
    try {
      const parsed: unknown = JSON.parse(meta);
      return isObject(parsed) ? parsed : {};
    } catch {
      return {};
    }
  }
  return {};
}

export interface PushRoutingIds {
  messageId?: string;
  threadRootId?: string;
}

/** The message and thread root a push or hand-over names, at the top level or inside `meta`. */
export function extractPushRoutingIds(data: unknown): PushRoutingIds {
  if (!isObject(data)) return {};
  const meta = metaObject(data.meta);
  const ids: PushRoutingIds = {};
  const messageId = firstText(data.message_id, data.messageId, meta.message_id, meta.messageId);
  const threadRootId = firstText(data.thread_root_id, data.threadRootId, meta.thread_root_id, meta.threadRootId);
  if (messageId) ids.messageId = messageId;
  if (threadRootId) ids.threadRootId = threadRootId;
  return ids;
}

/** "/n?data=…" carrying what is needed to open the notification; "/n" when that cannot be built. */
export function encodeNotificationForUrl(data: unknown): string {
  try {
    if (!isObject(data)) return NOTIFICATIONS_ROUTE;
    const record = {
      id: firstText(data.id),
      user_id: firstText(data.user_id, data.userId),
      workspace_id: firstText(data.workspace_id, data.workspaceId),
      entityId: firstText(data.entity_id, data.entityId),
      entityType: firstText(data.entity_type, data.entityType),
      type: firstText(data.type),
      meta: JSON.stringify(extractPushRoutingIds(data)),
    };
    return `${NOTIFICATIONS_ROUTE}?data=${encodeURIComponent(JSON.stringify(record))}`;
  } catch {
    return NOTIFICATIONS_ROUTE;
  }
}

/** A handed-over record with camelCase keys and `meta` as an object; undefined when it is not a record. */
export function parseNotification(data: unknown): Notification | undefined {
  if (!isObject(data)) return undefined;
  const camel = keysToCamelCase<Source>({ ...data, meta: metaObject(data.meta) });
  return camel as unknown as Notification;
}

/** The `data` parameter of /n back to its record; undefined when it is malformed. */
export function decodeNotificationFromUrl(param: unknown): Notification | undefined {
  const raw = Array.isArray(param) ? param[0] : param;
  if (typeof raw !== 'string' || raw === '') return undefined;
  try {
    let text = raw;
    // The router may already have decoded the parameter once.
    if (!text.trimStart().startsWith('{')) text = decodeURIComponent(text);
    const notification = parseNotification(JSON.parse(text));
    return notification && typeof notification.id === 'string' && notification.id !== '' ? notification : undefined;
  } catch {
    return undefined;
  }
}

/** A route that is a path of this app, else the activities list. */
export function safeNotificationRoute(route: unknown): string {
  return safeReturnTo(route, NOTIFICATIONS_ROUTE);
}

interface PendingNotificationRoute {
  route: string;
  savedAt: number;
}

export function setPendingNotificationRoute(route: string, now: number = Date.now()): void {
  setSharedItem(PENDING_NOTIFICATION_ROUTE, { route, savedAt: now } satisfies PendingNotificationRoute);
}

export function clearPendingNotificationRoute(): void {
  removeSharedItem(PENDING_NOTIFICATION_ROUTE);
}

/**
 * Reads and removes the pending route: a route saved at most 30 s ago comes back (only as a path of this app,
 * else "/n"); an older or malformed one is dropped.
 */
export function consumePendingNotificationRoute(now: number = Date.now()): string | undefined {
  let stored: unknown;
  try {
    stored = getSharedItem<unknown>(PENDING_NOTIFICATION_ROUTE);
  } finally {
    clearPendingNotificationRoute();
  }
  if (!isObject(stored) || typeof stored.savedAt !== 'number' || !Number.isFinite(stored.savedAt)) return undefined;
  const age = now - stored.savedAt;
  if (age < 0 || age > PENDING_NOTIFICATION_ROUTE_MAX_AGE_MS) return undefined;
  return safeNotificationRoute(stored.route);
}
