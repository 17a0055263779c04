import { MessageChannel as NodeMessageChannel } from 'node:worker_threads';

import type { PushConfig } from '@/lib/config';

import type { PushMessagePayload, PushMessaging } from './messaging';
import { createPushRegistration, handleForegroundMessage, type PushRegistrationDeps } from './registration';
import type { ServiceWorkerContainerLike } from './serviceWorker';

const CONFIG: PushConfig = {
  apiKey: 'test-api-key',
  authDomain: 'push.test',
  projectId: 'push-test',
  storageBucket: '',
  messagingSenderId: '123456789012',
  appId: 'test-app',
  measurementId: '',
  vapidKey: 'test-vapid-key',
};

// A stand-in for the messaging library: supported or not, and the token it hands out.
function standInMessaging(options: { supported?: boolean; token?: string } = {}) {
  let foreground: ((payload: PushMessagePayload) => void) | undefined;
  const messaging: PushMessaging & { deliver(payload: PushMessagePayload): void; tokenOptions: unknown[] } = {
    tokenOptions: [],
    isSupported: async () => options.supported ?? true,
    getMessaging: (config) => ({ config }),
    getToken: async (_m, tokenOptions) => {
      messaging.tokenOptions.push(tokenOptions);
      return options.token ?? 'token-1';
    },
    onMessage: (_m, handler) => {
      foreground = handler;
      return () => (foreground = undefined);
    },
    deliver: (payload) => foreground?.(payload),
  };
  return messaging;
}

// The page's service-worker container with a worker that answers INIT_FIREBASE as told.
function serviceWorkers(worker: { reply?: Record<string, unknown>; activeAfterMs?: number; register?: 'none' } = {}) {
  const registration = { active: null as null | { postMessage: (message: unknown, transfer: MessagePort[]) => void } };
  const posted: unknown[] = [];
  const active = {
    postMessage: (message: unknown, transfer: MessagePort[]) => {
      posted.push(message);
      if (worker.reply) transfer[0].postMessage(worker.reply);
    },
  };
  if (worker.activeAfterMs === undefined) registration.active = active;
  else setTimeout(() => (registration.active = active), worker.activeAfterMs);
  const container = {
    register: jest.fn(async () => (worker.register === 'none' ? undefined : registration)),
    ready: Promise.resolve(registration),
    addEventListener: jest.fn(),
    removeEventListener: jest.fn(),
  };
  return { container: container as unknown as ServiceWorkerContainerLike, posted, registration };
}

function deps(overrides: Partial<PushRegistrationDeps> = {}) {
  const cleanups = new Map<string, () => void | Promise<void>>();
  const d: PushRegistrationDeps = {
    config: CONFIG,
    loadMessaging: async () => standInMessaging(),
    requestPermission: async () => 'granted',
    serviceWorkers: () => serviceWorkers({ reply: { type: 'FIREBASE_INITIALIZED' } }).container,
    upsertToken: jest.fn(async () => undefined),
    deleteToken: jest.fn(async () => undefined),
    addPreLogoutCleanup: (key, cleanup) => cleanups.set(key, cleanup),
    showNotification: jest.fn(() => ({ onclick: null, close: jest.fn() })),
    playSound: jest.fn(async () => true),
    navigate: jest.fn(),
    initTimeoutMs: 1000,
    ...overrides,
  };
  return { deps: d, cleanups };
}

// jsdom has no message channels; the page and worker ends talk through Node's.
(globalThis as { MessageChannel?: unknown }).MessageChannel ??= NodeMessageChannel;

let consoleError: jest.SpyInstance;
let consoleLog: jest.SpyInstance;
beforeEach(() => {
  consoleError = jest.spyOn(console, 'error').mockImplementation(() => {});
  consoleLog = jest.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  consoleError.mockRestore();
  consoleLog.mockRestore();
});

describe('requestAndGetToken', () => {
  test('granted: the worker is initialised, the token registered with the service and removed again at logout', async () => {
    const messaging = standInMessaging({ token: 'tok-42' });
    const workers = serviceWorkers({ reply: { type: 'FIREBASE_INITIALIZED' }, activeAfterMs: 250 });
    const { deps: d, cleanups } = deps({ loadMessaging: async () => messaging, serviceWorkers: () => workers.container });
    const registration = createPushRegistration(d);
    await expect(registration.requestAndGetToken()).resolves.toBe('tok-42');
    expect(workers.posted).toEqual([{ type: 'INIT_FIREBASE' }]);
    expect(workers.container.register).toHaveBeenCalledWith('/firebase-messaging-sw.js');
    expect(messaging.tokenOptions).toEqual([{ vapidKey: 'test-vapid-key', serviceWorkerRegistration: workers.registration }]);
    expect(registration.token).toBe('tok-42');
    expect(d.upsertToken).toHaveBeenCalledWith('tok-42');
    await cleanups.get('push-notifications')?.();
    expect(d.deleteToken).toHaveBeenCalledWith('tok-42');
  });

  test.each([
    ['permission denied', { requestPermission: async () => 'denied' }, 'Notification permission not granted'],
    ['permission dismissed', { requestPermission: async () => 'default' }, 'Notification permission not granted'],
    ['messaging not supported', { loadMessaging: async () => standInMessaging({ supported: false }) }, 'FCM token not found'],
    ['no push project configured', { config: { ...CONFIG, apiKey: '' } }, 'FCM token not found'],
    ['no service worker', { serviceWorkers: () => undefined }, 'Service worker not found'],
    ['the registration yields nothing', { serviceWorkers: () => serviceWorkers({ register: 'none' }).container }, 'Service worker not found'],
    ['the worker reports an error', { serviceWorkers: () => serviceWorkers({ reply: { type: 'FIREBASE_INITIALIZED', error: 'bad config' } }).container }, 'bad config'],
    ['the worker never answers', { serviceWorkers: () => serviceWorkers().container, initTimeoutMs: 50 }, 'Service worker initialization timed out'],
    ['an empty token', { loadMessaging: async () => standInMessaging({ token: '' }) }, 'FCM token not found'],
  ] as [string, Partial<PushRegistrationDeps>, string][])('%s: the error is kept, nothing is registered', async (_name, overrides, message) => {
    const { deps: d, cleanups } = deps(overrides);
    const registration = createPushRegistration(d);
    await expect(registration.requestAndGetToken()).resolves.toBeUndefined();
    expect(registration.error).toBe(message);
    expect(registration.token).toBeUndefined();
    expect(d.upsertToken).not.toHaveBeenCalled();
    expect(cleanups.size).toBe(0);
    expect(consoleError).toHaveBeenCalledWith('FCM init failed:', expect.objectContaining({ message }));
  });

  test('a new attempt clears the last error', async () => {
    let answer = 'denied';
    const registration = createPushRegistration(deps({ requestPermission: async () => answer }).deps);
    await registration.requestAndGetToken();
    expect(registration.error).toBe('Notification permission not granted');
    answer = 'granted';
    await registration.requestAndGetToken();
    expect(registration.error).toBeUndefined();
  });
});

describe('a foreground message', () => {
  const data = { id: 'n1', title: 'Ada mentioned you', message: 'look here', entity_id: 'room-1', entity_type: 'channel', type: 'MENTION', meta: '{"message_id":"m1"}' };

  test('shows a silent system notification, plays the chime, and a click opens the hand-over route', async () => {
    const messaging = standInMessaging();
    const { deps: d } = deps({ loadMessaging: async () => messaging });
    await createPushRegistration(d).requestAndGetToken();
    messaging.deliver({ data });
    expect(d.showNotification).toHaveBeenCalledWith('Ada mentioned you', { body: 'look here', icon: '/icon.png', data, silent: true });
    expect(d.playSound).toHaveBeenCalledTimes(1);
    const shown = (d.showNotification as jest.Mock).mock.results[0].value;
    shown.onclick(new Event('click'));
    const route = (d.navigate as jest.Mock).mock.calls[0][0] as string;
    expect(route.startsWith('/n?data=')).toBe(true);
    expect(JSON.parse(decodeURIComponent(route.slice('/n?data='.length)))).toMatchObject({ id: 'n1', entityId: 'room-1' });
    expect(shown.close).toHaveBeenCalled();
  });

  test('a message without id is ignored', () => {
    const { deps: d } = deps();
    handleForegroundMessage({ data: { title: 'x' } }, d);
    handleForegroundMessage({}, d);
    expect(d.showNotification).not.toHaveBeenCalled();
    expect(d.playSound).not.toHaveBeenCalled();
  });
});
