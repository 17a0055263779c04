import { isPushConfigured, type PushConfig } from '@/lib/config';
import { EDevicePlatform, deletePushToken, encodeNotificationForUrl, parseNotification, upsertPushToken } from '@/lib/notifications';

import { loadPushMessaging, type PushMessagePayload, type PushMessaging, type PushMessagingInstance } from './messaging';
import { initPushServiceWorker, type ServiceWorkerContainerLike } from './serviceWorker';
import { playNotificationSound } from './sound';

export const PERMISSION_NOT_GRANTED = 'Notification permission not granted';
export const TOKEN_NOT_FOUND = 'FCM token not found';
export const PUSH_CLEANUP_KEY = 'push-notifications';
export const FOREGROUND_ICON = '/icon.png';

export interface NotificationLike {
  onclick: ((event: Event) => void) | null;
  close(): void;
}

export interface PushRegistrationDeps {
  config: PushConfig;
  loadMessaging: () => Promise<PushMessaging>;
  /** The browser's answer to the permission prompt; "denied" where there are no notifications. */
  requestPermission: () => Promise<string>;
  serviceWorkers: () => ServiceWorkerContainerLike | undefined;
  upsertToken: (token: string) => Promise<void>;
  deleteToken: (token: string) => Promise<void>;
  addPreLogoutCleanup: (key: string, cleanup: () => void | Promise<void>) => void;
  showNotification: (title: string, options: NotificationOptions) => NotificationLike | undefined;
  playSound: () => Promise<boolean>;
  navigate: (route: string) => void;
  initTimeoutMs?: number;
}

async function browserPermission(): Promise<string> {
  if (typeof Notification === 'undefined' || typeof Notification.requestPermission !== 'function') return 'denied';
  return Notification.requestPermission();
}

function browserNotification(title: string, options: NotificationOptions): NotificationLike | undefined {
  if (typeof Notification === 'undefined') return undefined;
  return new Notification(title, options);
}

export const browserPushDeps = (
  overrides: Pick<PushRegistrationDeps, 'config' | 'serviceWorkers' | 'addPreLogoutCleanup' | 'navigate'>,
): PushRegistrationDeps => ({
  loadMessaging: loadPushMessaging,
  requestPermission: browserPermission,
  upsertToken: (token) => upsertPushToken(token, EDevicePlatform.Web),
  deleteToken: deletePushToken,
  showNotification: browserNotification,
  playSound: playNotificationSound,
  ...overrides,
});

/** A message that arrives while a tab is open: a silent system notification plus the page's own chime. */
export function handleForegroundMessage(payload: PushMessagePayload, deps: Pick<PushRegistrationDeps, 'showNotification' | 'playSound' | 'navigate'>): void {
  const data = payload?.data;
  const record = parseNotification(data);
  if (!record || typeof record.id !== 'string' || record.id === '') return;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  const notification = deps.showNotification(text(record.title), {
    body: text(record.message),
    icon: FOREGROUND_ICON,
    data,
    silent: true,
  });
  void deps.playSound().catch(() => false);
  if (notification) {
    notification.onclick = () => {
      deps.navigate(encodeNotificationForUrl(data));
      notification.close();
    };
  }
}

export interface PushRegistration {
  readonly token: string | undefined;
  readonly error: string | undefined;
  /** Asks for permission, registers the worker, gets and registers the token; resolves undefined on failure. */
  requestAndGetToken(): Promise<string | undefined>;
  subscribe(listener: () => void): () => void;
  /** Mounted (again): results of requests are kept from now on. */
  start(): void;
  /** Unmounted: foreground messages stop, and a request still running keeps nothing. */
  dispose(): void;
}

/** Token registration and foreground messages of one mounted provider. */
export function createPushRegistration(deps: PushRegistrationDeps): PushRegistration {
  let token: string | undefined;
  let error: string | undefined;
  let messaging: PushMessagingInstance | undefined;
  let stopForeground: (() => void) | undefined;
  let disposed = false;
  const listeners = new Set<() => void>();
  const changed = () => listeners.forEach((listener) => listener());

  const getMessaging = async (): Promise<{ library: PushMessaging; messaging: PushMessagingInstance } | undefined> => {
    const library = await deps.loadMessaging();
    if (!isPushConfigured(deps.config) || !(await library.isSupported())) {
      console.log('[Firebase] Messaging is not supported in this browser');
      return undefined;
    }
    messaging ??= library.getMessaging(deps.config);
    if (!stopForeground && !disposed) stopForeground = library.onMessage(messaging, (payload) => handleForegroundMessage(payload, deps));
    return { library, messaging };
  };

  return {
    get token() {
      return token;
    },
    get error() {
      return error;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      disposed = false;
    },
    dispose() {
      disposed = true;
      stopForeground?.();
      stopForeground = undefined;
    },
    async requestAndGetToken() {
      error = undefined;
      changed();
      try {
        if ((await deps.requestPermission()) !== 'granted') throw new Error(PERMISSION_NOT_GRANTED);
        const found = await getMessaging();
        if (!found) throw new Error(TOKEN_NOT_FOUND);
        const registration = await initPushServiceWorker(deps.serviceWorkers(), deps.initTimeoutMs);
        const next = await found.library.getToken(found.messaging, { vapidKey: deps.config.vapidKey, serviceWorkerRegistration: registration });
        if (!next) throw new Error(TOKEN_NOT_FOUND);
        if (disposed) return undefined;
        token = next;
        changed();
        await deps.upsertToken(next);
        deps.addPreLogoutCleanup(PUSH_CLEANUP_KEY, () => deps.deleteToken(next));
        return next;
      } catch (e) {
        console.error('FCM init failed:', e);
        if (!disposed) {
          error = e instanceof Error ? e.message : String(e);
          changed();
        }
        return undefined;
      }
    },
  };
}
