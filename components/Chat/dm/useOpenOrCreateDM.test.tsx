import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import React from 'react';

import { setTokenGetter } from '@/lib/api';
import { RoomQueryKeys } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { dmRoomHref } from './dmRoute';
import { getDmRecipients } from './recipients';
import { useOpenOrCreateDM } from './useOpenOrCreateDM';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const mockRouter = { push: jest.fn(), replace: jest.fn() };
let mockParams: Record<string, string> = {};
jest.mock('expo-router', () => ({ useRouter: () => mockRouter, useGlobalSearchParams: () => mockParams }));
jest.mock('@/components/Layout/ActiveWorkspace', () => ({ useActiveWorkspace: () => ({ workspace: { id: 'ws', name: 'W', type: 'organization' } }) }));

const ME = 'u-me';
let requests: { path: string; body: unknown }[];
let replies: Record<string, unknown>;
let client: QueryClient;

beforeAll(() => setTokenGetter(async () => 'token'));

beforeEach(() => {
  jest.spyOn(UserStore, 'getItem').mockReturnValue({ id: ME });
  mockRouter.push.mockReset();
  mockRouter.replace.mockReset();
  mockParams = {};
  requests = [];
  replies = {};
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  global.fetch = jest.fn(async (input: string, init: RequestInit) => {
    const path = new URL(String(input)).pathname;
    requests.push({ path, body: init.body ? JSON.parse(String(init.body)) : undefined });
    const reply = replies[path] ?? {};
    return { ok: true, status: 200, headers: new Map([['content-type', 'application/json']]), text: async () => JSON.stringify(reply), json: async () => reply };
  }) as never;
});

const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const cacheList = (scope: string, rooms: unknown[], starred: unknown[] = []) =>
  client.setQueryData(RoomQueryKeys.channelList('ws', scope, 'all'), { pages: [{ rooms, starred }], pageParams: [null] });

async function open(ids: (string | null)[], options = {}, hookOptions = {}) {
  const { result } = renderHook(() => useOpenOrCreateDM(hookOptions), { wrapper });
  let roomId: string | undefined;
  await act(async () => {
    roomId = await result.current(ids, options);
  });
  return roomId;
}

const serviceCalls = () => requests.map((r) => r.path);

describe('opening a direct message', () => {
  it.each([
    ['among the rooms', [{ id: 'dm-1', isDm: true, canonicalName: `dm:u-bea:${ME}` }], []],
    ['among the starred rooms', [], [{ id: 'dm-1', isDm: true, canonicalName: `dm:u-bea:${ME}` }]],
  ])('finds a cached conversation %s without asking the service', async (_where, rooms, starred) => {
    cacheList('dms', rooms, starred);
    expect(await open(['u-bea', 'u-bea', ''])).toBe('dm-1');
    expect(serviceCalls()).toEqual([]);
    expect(mockRouter.push).toHaveBeenCalledWith('/h/dm-1?tab=home');
  });

  it('asks the service when no cached list holds it, with the current user among the ids', async () => {
    replies['/api/v1/channels/find-dm'] = { exists: true, channel_id: 'dm-9' };
    expect(await open(['u-bea'], { query: 'selecting=true', replace: true })).toBe('dm-9');
    expect(requests).toEqual([{ path: '/api/v1/channels/find-dm', body: { user_ids: ['u-bea', ME] } }]);
    expect(mockRouter.replace).toHaveBeenCalledWith('/h/dm-9?tab=home&selecting=true');
  });

  it('opens the landing conversation with the people kept as its recipients when none exists', async () => {
    replies['/api/v1/channels/find-dm'] = { exists: false, channel_id: null };
    replies['/api/v1/channels/landing-dm'] = { channel_id: 'landing' };
    const recipients = [{ id: 'u-bea', name: 'Bea' }];
    expect(await open(['u-bea'], { recipients })).toBe('landing');
    expect(serviceCalls()).toEqual(['/api/v1/channels/find-dm', '/api/v1/channels/landing-dm']);
    expect(getDmRecipients('landing')).toEqual(recipients);
    expect(mockRouter.push).toHaveBeenCalledWith('/h/landing?tab=home');
  });

  it('from the landing conversation itself, stays put when none exists', async () => {
    replies['/api/v1/channels/find-dm'] = { exists: false };
    expect(await open(['u-bea'], {}, { isLandingDm: true })).toBeUndefined();
    expect(serviceCalls()).toEqual(['/api/v1/channels/find-dm']);
    expect(mockRouter.push).not.toHaveBeenCalled();
  });

  it('does nothing without people, and does not navigate to the room already open', async () => {
    expect(await open(['', null])).toBeUndefined();
    expect(serviceCalls()).toEqual([]);
    mockParams = { roomId: 'dm-1' };
    cacheList('all', [{ id: 'dm-1', isDm: true, canonicalName: `dm:u-bea:${ME}` }]);
    expect(await open(['u-bea'])).toBe('dm-1');
    expect(mockRouter.push).not.toHaveBeenCalled();
  });
});

describe('where a direct message opens', () => {
  it.each([
    [undefined, undefined, '/h/r1?tab=home'],
    [undefined, 'selecting=true', '/h/r1?tab=home&selecting=true'],
    ['/n/drafts', undefined, '/n/r/r1?returnTo=%2Fn%2Fdrafts'],
    ['/n/sent?x=1', '&a=b', '/n/r/r1?returnTo=%2Fn%2Fsent%3Fx%3D1&a=b'],
    ['/h', undefined, '/h/r1?tab=home'],
  ])('returning to %s with query %s: %s', (returnTo, query, href) => {
    expect(dmRoomHref('r1', { returnTo, query })).toBe(href);
  });
});
