import React, { useLayoutEffect } from 'react';
import { act, render } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { setActiveAccountId } from '@/lib/accounts';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';

import { MembersStateProvider, useUserAvailability } from './MembersStateProvider';
import { UserStatusProvider, useUserStatus } from './UserStatusProvider';

jest.mock('expo-network', () => ({
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
  addNetworkStateListener: jest.fn(() => ({ remove: () => undefined })),
}));

const ACCOUNT = 'https://issuer.test|ann';
const T0 = Date.parse('2026-03-18T10:00:00.000Z');
const json = (body: unknown, status = 200) => ({ status, ok: status < 300, text: async () => JSON.stringify(body) });

let fetchMock: jest.Mock;
const seen: Record<string, unknown> = {};

function StatusOf({ id }: { id: string }) {
  const status = useUserStatus(id);
  useLayoutEffect(() => {
    seen[`status:${id}`] = status?.statusText ?? null;
  });
  return null;
}
function AvailabilityOf({ id }: { id: string }) {
  const availability = useUserAvailability(id);
  useLayoutEffect(() => {
    seen[`presence:${id}`] = availability;
  });
  return null;
}

function mount(node: React.ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <AuthValueProvider value={{ activeAccountId: ACCOUNT } as AuthContextValue}>{node}</AuthValueProvider>
    </QueryClientProvider>,
  );
}
const elapse = (ms: number) => act(async () => void jest.advanceTimersByTime(ms));

beforeEach(() => {
  jest.useFakeTimers({ now: T0 });
  setActiveAccountId(ACCOUNT);
  for (const key of Object.keys(seen)) delete seen[key];
});
afterEach(() => jest.useRealTimers());

describe('statuses of others', () => {
  it('with the server two hours ahead, a status ending in ten minutes of server time goes ten minutes later, before the refetch', async () => {
    const serverNow = () => new Date(Date.now() + 2 * 3600000).toISOString();
    const endsAt = new Date(T0 + 2 * 3600000 + 10 * 60000).toISOString();
    let answered = 0;
    fetchMock = jest.fn(async () => {
      answered += 1;
      if (answered > 1) return new Promise(() => undefined); // the refetch never comes back
      return json({ server_now: serverNow(), user_statuses: [{ user_id: 'u1', status: { status_text: 'Lunch', ends_at: endsAt }, next_transition_at: null }] });
    });
    global.fetch = fetchMock as unknown as typeof fetch;
    mount(
      <UserStatusProvider>
        <StatusOf id="u1" />
      </UserStatusProvider>,
    );
    await elapse(0);
    await elapse(0);
    expect(seen['status:u1']).toBe('Lunch');
    await elapse(10 * 60000 - 1);
    expect(seen['status:u1']).toBe('Lunch');
    await elapse(1);
    expect(seen['status:u1']).toBeNull();
    expect(fetchMock.mock.calls.length).toBeGreaterThanOrEqual(2);
  });

  it('refetches at least once a minute, and shows nothing after an error', async () => {
    fetchMock = jest
      .fn()
      .mockResolvedValueOnce(json({ server_now: new Date(T0).toISOString(), user_statuses: [{ user_id: 'u1', status: { status_text: 'Here' }, next_transition_at: null }] }))
      .mockResolvedValue(json({ error: 'down' }, 500));
    global.fetch = fetchMock as unknown as typeof fetch;
    mount(
      <UserStatusProvider>
        <StatusOf id="u1" />
      </UserStatusProvider>,
    );
    await elapse(0);
    await elapse(0);
    expect(seen['status:u1']).toBe('Here');
    await elapse(60000);
    await elapse(0);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(seen['status:u1']).toBeNull();
  });
});

describe('presence of others', () => {
  it('asks in batches of 100, one after another, for every registered id once', async () => {
    const bodies: string[][] = [];
    fetchMock = jest.fn(async (_url: string, init: RequestInit) => {
      const ids = JSON.parse(String(init.body)).user_ids as string[];
      bodies.push(ids);
      return json({ user_states: ids.map((id) => ({ user_id: id, availability: id === 'u007' ? 'ONLINE' : 'OFFLINE' })) });
    });
    global.fetch = fetchMock as unknown as typeof fetch;
    const ids = Array.from({ length: 150 }, (_, i) => `u${String(i).padStart(3, '0')}`);
    mount(
      <MembersStateProvider>
        {ids.map((id) => (
          <AvailabilityOf key={id} id={id} />
        ))}
        <AvailabilityOf key="again" id="u007" />
      </MembersStateProvider>,
    );
    await elapse(0);
    await elapse(0);
    expect(bodies.map((b) => b.length)).toEqual([100, 50]);
    expect(bodies.flat()).toEqual(ids);
    expect(fetchMock.mock.calls[0][0]).toBe('http://127.0.0.1:3000/api/v1/users/presence');
    expect(seen['presence:u007']).toBe('ONLINE');
    expect(seen['presence:u149']).toBe('OFFLINE');
  });
});
