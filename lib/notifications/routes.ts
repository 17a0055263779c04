import { NOTIFICATIONS_ROUTE, SESSIONS_ROUTE } from '@/lib/routes';

// Links that open what a notification concerns: a room under /n, a scheduled task, or a work session.

export interface NotificationRouteTarget {
  messageId?: string | null;
  threadRootId?: string | null;
}

export interface TaskNotificationRouteOptions {
  inputId?: string | null;
  notifiedAt?: string | null;
  sessionId?: string | null;
  channelId?: string | null;
}

const enc = encodeURIComponent;

function query(entries: readonly (readonly [string, string])[]): string {
  return entries.length ? `?${entries.map(([key, value]) => `${enc(key)}=${enc(value)}`).join('&')}` : '';
}

/** /n/{notificationId}/r/{roomId}; "/" without a room. */
export function getNotificationRoute(notificationId: string, roomId: string | null | undefined, target: NotificationRouteTarget = {}): string {
  if (!roomId) return '/';
  const messageId = target.messageId || undefined;
  const threadRootId = target.threadRootId || undefined;
  const reply = !!threadRootId && threadRootId !== messageId;
  const section = reply ? 'replies' : 'channel';
  const entries: [string, string][] = [];
  if (messageId || threadRootId) {
    if (messageId) entries.push(['messageId', messageId]);
    if (reply && threadRootId) entries.push(['threadRootId', threadRootId]);
    entries.push(['main', section]);
  }
  entries.push(['returnTo', NOTIFICATIONS_ROUTE], ['returnFrom', section]);
  return `${NOTIFICATIONS_ROUTE}/${enc(notificationId)}/r/${enc(roomId)}${query(entries)}`;
}

/** /n/{notificationId}/task/{workspaceId}/{taskId}; `notifiedAt` goes only with `inputId`. */
export function getTaskNotificationRoute(notificationId: string, workspaceId: string, taskId: string, options: TaskNotificationRouteOptions = {}): string {
  const entries: [string, string][] = [];
  if (options.inputId) {
    entries.push(['inputId', options.inputId]);
    if (options.notifiedAt) entries.push(['notifiedAt', options.notifiedAt]);
  }
  if (options.sessionId) entries.push(['sessionId', options.sessionId]);
  if (options.channelId) entries.push(['channelId', options.channelId]);
  return `${NOTIFICATIONS_ROUTE}/${enc(notificationId)}/task/${enc(workspaceId)}/${enc(taskId)}${query(entries)}`;
}

export function getWorkSessionRoute(sessionId: string): string {
  return `${SESSIONS_ROUTE}/${enc(sessionId)}`;
}
