import React from 'react';
import { act, render } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { setActiveAccountId } from '@/lib/accounts';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { getSharedItem } from '@/lib/storage';

import { resetHeartbeatMemoryForTests } from './heartbeat';
import { presenceKeys } from './keys';
import { heartbeatStorageKey, type UserState } from './types';
import { UserStateProvider, useUserStateContext } from './UserStateProvider';

jest.mock('expo-network', () => ({
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
  addNetworkStateListener: jest.fn(() => ({ remove: () => undefined })),
}));

const ACCOUNT = 'https://issuer.test|ann';
const T0 = Date.parse('2026-03-18T10:00:00.000Z');

let fetchMock: jest.Mock;
const heartbeats = () => fetchMock.mock.calls.filter(([url]) => String(url).endsWith('/api/v1/users/me/state/heartbeat')).length;
const json = (body: unknown, status = 200) => ({ status, ok: status < 300, text: async () => JSON.stringify(body) });

let ctx: ReturnType<typeof useUserStateContext>;
function Probe() {
  const value = useUserStateContext();
  React.useLayoutEffect(() => {
    ctx = value;
  });
  return null;
}

function mountTab(client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  return render(
    <QueryClientProvider client={client}>
      <AuthValueProvider value={{ activeAccountId: ACCOUNT } as AuthContextValue}>
        <UserStateProvider>
          <Probe />
        </UserStateProvider>
      </AuthValueProvider>
    </QueryClientProvider>,
  );
}

const type = () => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' })));
const elapse = (ms: number) => act(async () => void jest.advanceTimersByTime(ms));
// Lets pending work run, without moving the clock, until the assertion holds.
async function eventually(assertion: () => void, rounds = 20) {
  for (let round = 0; ; round += 1) {
    try {
      assertion();
      return;
    } catch (error) {
      if (round >= rounds) throw error;
    }
    await act(() => jest.advanceTimersByTimeAsync(0));
  }
}

beforeEach(() => {
  jest.useFakeTimers({ now: T0 });
  localStorage.clear();
  resetHeartbeatMemoryForTests();
  setActiveAccountId(ACCOUNT);
  fetchMock = jest.fn(async (url: string) => {
    if (url.endsWith('/heartbeat')) return json({ last_seen_at: new Date(Date.now()).toISOString() });
    if (url.endsWith('/users/me/state')) return json({ user_state: { availability_setting: 'AUTO', availability: 'OFFLINE', last_seen_at: null } });
    return json({}, 404);
  });
  global.fetch = fetchMock as unknown as typeof fetch;
});
afterEach(() => jest.useRealTimers());

describe('heartbeats', () => {
  it('one per five minutes of continuous typing, stored for the other tabs', async () => {
    mountTab();
    for (let i = 0; i < 5; i++) await type();
    await eventually(() => expect(heartbeats()).toBe(1));
    expect(getSharedItem(heartbeatStorageKey(ACCOUNT))).toBe(T0);
    for (let s = 0; s < 299; s++) {
      await elapse(1000);
      await type();
    }
    expect(heartbeats()).toBe(1);
    await elapse(1000);
    await type();
    await eventually(() => expect(heartbeats()).toBe(2));
  });

  it('a second tab of the account reads the shared time and sends none in the same window', async () => {
    const first = mountTab();
    await type();
    await eventually(() => expect(heartbeats()).toBe(1));
    first.unmount();
    resetHeartbeatMemoryForTests(); // another tab: nothing in memory, only the shared storage
    mountTab();
    await elapse(120000);
    await type();
    expect(heartbeats()).toBe(1);
    await elapse(180000);
    await type();
    await eventually(() => expect(heartbeats()).toBe(2));
  });

  it('a tab that finds the heartbeat lock held by another tab sends none', async () => {
    const held = new Set<string>();
    const request = jest.fn(async (name: string, _options: { ifAvailable: boolean }, callback: (lock: object | null) => Promise<void>) => {
      if (held.has(name)) return callback(null);
      held.add(name);
      try {
        return await callback({ name });
      } finally {
        held.delete(name);
      }
    });
    Object.defineProperty(navigator, 'locks', { value: { request }, configurable: true });
    try {
      mountTab();
      held.add(`heartbeat:${ACCOUNT}`); // another tab is sending
      await type();
      await eventually(() => expect(request).toHaveBeenCalledTimes(1));
      expect(heartbeats()).toBe(0);
      held.clear();
      await type();
      await eventually(() => expect(heartbeats()).toBe(1));
      expect(request.mock.calls.every(([name, options]) => name === `heartbeat:${ACCOUNT}` && options.ifAvailable)).toBe(true);
    } finally {
      delete (navigator as unknown as { locks?: unknown }).locks;
    }
  });

  it('a reply updates the cached own state, and a failure changes nothing', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    mountTab(client);
    await eventually(() => expect(client.getQueryData(presenceKeys.me(ACCOUNT))).toBeDefined());
    await type();
    await eventually(() =>
      expect(client.getQueryData<UserState>(presenceKeys.me(ACCOUNT))).toMatchObject({ availability: 'ONLINE', lastSeenAt: new Date(T0).toISOString() }),
    );
    fetchMock.mockImplementation(async () => Promise.reject(new TypeError('Failed to fetch')));
    await elapse(300000);
    await type();
    await eventually(() => expect(heartbeats()).toBe(2));
    expect(client.getQueryData<UserState>(presenceKeys.me(ACCOUNT))?.lastSeenAt).toBe(new Date(T0).toISOString());
    // The failed one is retried at the next activity after its window.
    await elapse(299000);
    await type();
    expect(heartbeats()).toBe(2);
    await elapse(1000);
    await type();
    await eventually(() => expect(heartbeats()).toBe(3));
  });

  it("a tab whose activity comes while another tab's heartbeat is on its way sends none", async () => {
    let answer!: () => void;
    fetchMock.mockImplementation(async (url: string) => {
      if (url.endsWith('/heartbeat')) {
        await new Promise<void>((resolve) => (answer = resolve));
        return json({ last_seen_at: new Date(Date.now()).toISOString() });
      }
      return json({ user_state: { availability_setting: 'AUTO', availability: 'OFFLINE', last_seen_at: null } });
    });
    const first = mountTab();
    await type();
    await eventually(() => expect(heartbeats()).toBe(1));
    first.unmount();
    resetHeartbeatMemoryForTests();
    mountTab();
    await elapse(10);
    await type();
    expect(heartbeats()).toBe(1);
    await act(async () => answer());
  });

  it('choosing automatic availability sends a heartbeat at once', async () => {
    mountTab();
    await eventually(() => expect(ctx.userState).not.toBeNull());
    await type();
    await eventually(() => expect(heartbeats()).toBe(1));
    await act(async () => ctx.updateAvailabilitySetting('AUTO'));
    await eventually(() => expect(heartbeats()).toBe(2));
    const posts = fetchMock.mock.calls.filter(([url, init]) => String(url).endsWith('/users/me/state') && init?.method === 'POST');
    expect(posts.map(([, init]) => init.body)).toEqual([JSON.stringify({ availability_setting: 'AUTO' })]);
  });
});
