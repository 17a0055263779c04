// What the push service worker does, apart from the worker globals it is wired to (see serviceWorkerEntry.ts).
// Kept free of the app's modules: the web build bundles this into the worker script on its own.

export const PLAY_SOUND_MESSAGE = 'PLAY_NOTIFICATION_SOUND';
export const INIT_MESSAGE = 'INIT_FIREBASE';
export const INITIALIZED_MESSAGE = 'FIREBASE_INITIALIZED';
export const SOUND_ANSWER_TIMEOUT_MS = 500;
export const DEFAULT_TITLE = 'New Message from Corvessa';
export const DEFAULT_BODY = 'You have a new message';
export const DEFAULT_ICON = '/icon.png';
export const DEFAULT_TAG = 'default-notification';
const NOTIFICATIONS_ROUTE = '/n';

type Data = Record<string, unknown>;

export interface BackgroundPayload {
  data?: Data;
  notification?: { title?: string; body?: string; icon?: string; badge?: string };
}

export interface WorkerNotificationOptions {
  body: string;
  icon: string;
  badge?: string;
  tag: string;
  data?: Data;
  priority: string;
  silent: boolean;
}

export interface WorkerClientLike {
  readonly focused?: boolean;
  postMessage(message: unknown, transfer?: unknown[]): void;
  navigate?(url: string): Promise<WorkerClientLike | null>;
  focus?(): Promise<WorkerClientLike>;
}

export interface MessageChannelLike {
  port1: { onmessage: ((event: { data: unknown }) => void) | null; close(): void };
  port2: unknown;
}

export interface WorkerScopeLike {
  clients: {
    matchAll(options: { type: 'window'; includeUncontrolled: boolean }): Promise<readonly WorkerClientLike[]>;
    openWindow(url: string): Promise<WorkerClientLike | null>;
  };
  registration: { showNotification(title: string, options: WorkerNotificationOptions): Promise<void> };
  createChannel(): MessageChannelLike;
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const isObject = (value: unknown): value is Data => !!value && typeof value === 'object' && !Array.isArray(value);

/** The title and options of a background message's notification (shown with sound until a tab plays the chime). */
export function backgroundNotification(payload: BackgroundPayload): { title: string; options: WorkerNotificationOptions } {
  const note = payload?.notification ?? {};
  const data = isObject(payload?.data) ? payload.data : undefined;
  const options: WorkerNotificationOptions = {
    body: text(note.body) ?? text(data?.body) ?? DEFAULT_BODY,
    icon: text(note.icon) ?? text(data?.icon) ?? DEFAULT_ICON,
    tag: text(data?.tag) ?? DEFAULT_TAG,
    data,
    priority: text(data?.priority) ?? 'high',
    silent: false,
  };
  if (text(note.badge)) options.badge = note.badge;
  return { title: text(note.title) ?? text(data?.title) ?? DEFAULT_TITLE, options };
}

/** Asks a tab to play the chime; true only when it answers that it did, within the time allowed. */
export function askClientToPlaySound(scope: WorkerScopeLike, client: WorkerClientLike, timeoutMs = SOUND_ANSWER_TIMEOUT_MS): Promise<boolean> {
  return new Promise((resolve) => {
    let channel: MessageChannelLike;
    const finish = (played: boolean) => {
      clearTimeout(timer);
      channel.port1.onmessage = null;
      channel.port1.close();
      resolve(played);
    };
    const timer = setTimeout(() => finish(false), timeoutMs);
    try {
      channel = scope.createChannel();
      channel.port1.onmessage = (event) => finish(isObject(event.data) && event.data.played === true);
      client.postMessage({ type: PLAY_SOUND_MESSAGE }, [channel.port2]);
    } catch {
      clearTimeout(timer);
      resolve(false);
    }
  });
}

/** Shows a background message: silent when an open tab played the chime, else with the system's sound. */
export async function showBackgroundMessage(scope: WorkerScopeLike, payload: BackgroundPayload, timeoutMs = SOUND_ANSWER_TIMEOUT_MS): Promise<void> {
  const { title, options } = backgroundNotification(payload);
  const clients = await scope.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const client = clients.find((c) => c.focused) ?? clients[0];
  const played = client ? await askClientToPlaySound(scope, client, timeoutMs) : false;
  await scope.registration.showNotification(title, { ...options, silent: played });
}

function routingIds(data: Data): { messageId?: string; threadRootId?: string } {
  let meta: Data = {};
  if (isObject(data.meta)) meta = data.meta;
  else if (typeof data.meta === 'string') {
    try {
      const parsed: unknown = JSON.parse(data.meta);
      if (isObject(parsed)) meta = parsed;
    } catch {
      // Not JSON: the notification still opens, without message or thread.
    }
  }
  const ids: { messageId?: string; threadRootId?: string } = {};
  const messageId = text(data.message_id) ?? text(data.messageId) ?? text(meta.message_id) ?? text(meta.messageId);
  const threadRootId = text(data.thread_root_id) ?? text(data.threadRootId) ?? text(meta.thread_root_id) ?? text(meta.threadRootId);
  if (messageId) ids.messageId = messageId;
  if (threadRootId) ids.threadRootId = threadRootId;
  return ids;
}

/** Where a click on a push notification leads: the activities hand-over route, or "/n". */
export function notificationClickUrl(data: unknown): string {
  if (!isObject(data)) return NOTIFICATIONS_ROUTE;
  try {
    const record = {
      id: text(data.id),
      user_id: text(data.user_id),
      workspace_id: text(data.workspace_id),
      entityId: text(data.entity_id),
      entityType: text(data.entity_type),
      type: text(data.type),
      meta: JSON.stringify(routingIds(data)),
    };
    return `${NOTIFICATIONS_ROUTE}?data=${encodeURIComponent(JSON.stringify(record))}`;
  } catch {
    return NOTIFICATIONS_ROUTE;
  }
}

/** A click: close the notification, then take the first tab there, or open one. */
export async function openNotificationClick(scope: WorkerScopeLike, notification: { data?: unknown; close(): void }): Promise<void> {
  notification.close();
  const url = notificationClickUrl(notification.data);
  const clients = await scope.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const first = clients[0];
  // A tab that cannot be navigated (not controlled by this worker, or gone) gives way to a new window.
  const navigated = first?.navigate ? await first.navigate(url).catch(() => null) : null;
  if (navigated) {
    await navigated.focus?.();
    return;
  }
  const opened = await scope.clients.openWindow(url);
  await opened?.focus?.();
}

/** The page's INIT_FIREBASE: answered on its port once the push app is initialised. */
export function answerInitMessage(event: { data?: unknown; ports?: readonly { postMessage(message: unknown): void }[] }, initError: string | undefined): void {
  if (!isObject(event.data) || event.data.type !== INIT_MESSAGE) return;
  const port = event.ports?.[0];
  port?.postMessage(initError ? { type: INITIALIZED_MESSAGE, error: initError } : { type: INITIALIZED_MESSAGE });
}
