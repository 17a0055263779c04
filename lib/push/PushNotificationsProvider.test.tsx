import { act, render, renderHook, waitFor } from '@testing-library/react';
import React from 'react';

import type { PushConfig } from '@/lib/config';

import type { PushMessaging } from './messaging';
import { PushNotificationsProvider, usePushNotifications } from './PushNotificationsProvider';
import type { PushRegistrationDeps } from './registration';
import type { ServiceWorkerContainerLike } from './serviceWorker';

jest.mock('expo-router', () => ({ router: { push: jest.fn(), replace: jest.fn() } }));
jest.mock('@/lib/identity', () => ({ useAuthContext: () => ({ addPreLogoutCleanup: mockAddCleanup }) }));

const mockAddCleanup = jest.fn();

const CONFIGURED: PushConfig = {
  apiKey: 'k',
  authDomain: '',
  projectId: 'p',
  storageBucket: '',
  messagingSenderId: '1',
  appId: 'a',
  measurementId: '',
  vapidKey: 'v',
};

function browserDeps(config: PushConfig) {
  const container = { register: jest.fn(async () => undefined), ready: Promise.resolve(), addEventListener: jest.fn(), removeEventListener: jest.fn() };
  const messaging: PushMessaging = { isSupported: async () => true, getMessaging: (c) => ({ config: c }), getToken: async () => 't', onMessage: () => () => {} };
  const deps: Partial<PushRegistrationDeps> = {
    config,
    loadMessaging: jest.fn(async () => messaging),
    requestPermission: jest.fn(async () => 'granted'),
    serviceWorkers: () => container as unknown as ServiceWorkerContainerLike,
    upsertToken: jest.fn(async () => undefined),
  };
  return { deps, container };
}

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

let consoleError: jest.SpyInstance;
beforeEach(() => {
  consoleError = jest.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  consoleError.mockRestore();
  delete (window as { __CORVESSA__?: unknown }).__CORVESSA__;
  jest.clearAllMocks();
});

test('inside the desktop shell nothing is asked or registered, even with a push project configured', async () => {
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {};
  const { deps, container } = browserDeps(CONFIGURED);
  render(<PushNotificationsProvider deps={deps} />);
  await flush();
  expect(deps.requestPermission).not.toHaveBeenCalled();
  expect(deps.loadMessaging).not.toHaveBeenCalled();
  expect(container.register).not.toHaveBeenCalled();
  expect(container.addEventListener).not.toHaveBeenCalled();
});

test('in a browser without a push project nothing is asked; the worker chime requests are still answered', async () => {
  const { deps, container } = browserDeps({ ...CONFIGURED, apiKey: '' });
  render(<PushNotificationsProvider deps={deps} />);
  await flush();
  expect(deps.requestPermission).not.toHaveBeenCalled();
  expect(container.register).not.toHaveBeenCalled();
  expect(container.addEventListener).toHaveBeenCalledWith('message', expect.any(Function));
});

test('in a configured browser the provider asks for a token at start and shows the outcome', async () => {
  const { deps, container } = browserDeps(CONFIGURED);
  const { result } = renderHook(() => usePushNotifications(), { wrapper: ({ children }) => <PushNotificationsProvider deps={deps}>{children}</PushNotificationsProvider> });
  await waitFor(() => expect(result.current.error).toBe('Service worker not found'));
  expect(deps.requestPermission).toHaveBeenCalledTimes(1);
  expect(container.register).toHaveBeenCalledWith('/firebase-messaging-sw.js');
  expect(result.current.pushToken).toBeUndefined();
});

test('usePushNotifications outside the provider fails with its message', () => {
  expect(() => renderHook(() => usePushNotifications())).toThrow('usePushNotifications must be used within a PushNotificationsProvider');
});
