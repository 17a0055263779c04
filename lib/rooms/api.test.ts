import { getChannelList, getRoomMembersByIds, markChannelUnread, searchRoomMembers } from './api';
import { getRoomMember } from './memberLoader';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

interface Call {
  url: string;
  method: string;
  headers: Record<string, string>;
  body?: unknown;
}

let calls: Call[] = [];
let answer: (call: Call) => { status?: number; json: unknown } = () => ({ json: {} });

beforeEach(() => {
  calls = [];
  answer = () => ({ json: {} });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (url: string, init: RequestInit) => {
    const call: Call = {
      url,
      method: String(init.method),
      headers: init.headers as Record<string, string>,
      body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
    };
    calls.push(call);
    const { status = 200, json } = answer(call);
    return { status, ok: status < 300, text: async () => JSON.stringify(json) };
  });
});

const USER = (n: number) => `aaaaaaaa-0000-4000-8000-${String(n).padStart(12, '0')}`;

describe('list API', () => {
  it('filter "all" sends no filter parameter; others are sent, with no-cache and the forced refresh when asked', async () => {
    await getChannelList({ scope: 'all', filter: 'all', limit: 30 });
    await getChannelList({ scope: 'dms', filter: 'unread', cursor: 'c/1', forceRefresh: true });
    expect(calls.map((c) => c.url)).toEqual([
      'http://api.test/api/v1/channels/list?scope=all&limit=30',
      'http://api.test/api/v1/channels/list?scope=dms&filter=unread&cursor=c%2F1',
    ]);
    expect(calls[0].headers['Cache-Control']).toBe('no-cache');
    expect(calls[0].headers['X-Force-Refresh']).toBeUndefined();
    expect(calls[1].headers['X-Force-Refresh']).toBe('1');
  });

  it('normalises each room: ownership through the role rule, originalSystemKey from systemKey', async () => {
    answer = () => ({ json: { success: true, rooms: [{ id: 'r1', ownership_level: 'administrator', system_key: 'channels' }], next_cursor: null } });
    const page = await getChannelList({ scope: 'all' });
    expect(page.rooms[0]).toMatchObject({ ownershipLevel: 'ADMIN', systemKey: 'channels', originalSystemKey: 'channels' });
    expect(page.starred).toBeUndefined();
  });
});

describe('rooms API', () => {
  it('marking unread reads the position the service settled on', async () => {
    answer = () => ({ json: { last_read_message_id: 'm-9' } });
    await expect(markChannelUnread('r1', 'm-10')).resolves.toEqual({ lastReadMessageId: 'm-9' });
    expect(calls[0]).toMatchObject({ url: 'http://api.test/api/v1/channels/r1/last_read_message/unread', method: 'POST', body: { message_id: 'm-10' } });
  });

  it('members by ids keep their user-id keys, and no ids send nothing', async () => {
    answer = () => ({ json: { members: { [USER(1)]: { user_id: USER(1), display_name: 'Ann' } } } });
    await expect(getRoomMembersByIds('r1', [])).resolves.toEqual({});
    expect(calls).toHaveLength(0);
    await expect(getRoomMembersByIds('r1', [USER(1)])).resolves.toEqual({ [USER(1)]: { userId: USER(1), displayName: 'Ann' } });
  });

  it('member search sets each member’s id to its user id', async () => {
    answer = () => ({ json: { members: [{ id: 'm1', user_id: 'u1' }, { id: 'm2' }] } });
    const reply = await searchRoomMembers('r1', { q: 'an' });
    expect(calls[0].url).toBe('http://api.test/api/v1/channels/r1/members/search?q=an&limit=20');
    expect(reply.members).toEqual([{ id: 'u1', userId: 'u1' }, { id: 'm2' }]);
  });
});

describe('getRoomMember', () => {
  const byIds = () => calls.filter((c) => c.url.endsWith('/members/by-ids'));

  beforeEach(() => {
    answer = (call) => {
      const ids = (call.body as { ids: string[] }).ids;
      return { json: { members: Object.fromEntries(ids.map((id) => [id, { user_id: id }])) } };
    };
  });

  it('150 lookups in one tick make two batches of at most 100', async () => {
    const results = await Promise.all(Array.from({ length: 150 }, (_, i) => getRoomMember('r1', USER(i))));
    expect(byIds()).toHaveLength(2);
    expect(byIds().map((c) => (c.body as { ids: string[] }).ids.length)).toEqual([100, 50]);
    expect(results[149]).toEqual({ userId: USER(149) });
  });

  it('lookups made in promise continuations of the same tick join the batch', async () => {
    const later = Promise.resolve().then(() => getRoomMember('r1', USER(2)));
    await Promise.all([getRoomMember('r1', USER(1)), later]);
    expect(byIds().map((c) => (c.body as { ids: string[] }).ids)).toEqual([[USER(1), USER(2)]]);
  });

  it('a user id that is not a UUID gives null and sends nothing', async () => {
    await expect(getRoomMember('r1', 'system')).resolves.toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(calls).toHaveLength(0);
  });

  it('groups by room without repeats, and a failing room fails only its own lookups', async () => {
    answer = (call) => {
      if (call.url.includes('/bad/')) return { status: 404, json: { detail: 'Room not found' } };
      const ids = (call.body as { ids: string[] }).ids;
      return { json: { members: Object.fromEntries(ids.slice(1).map((id) => [id, { user_id: id }])) } };
    };
    const [a, b, again, missing, bad] = await Promise.allSettled([
      getRoomMember('r1', USER(1)),
      getRoomMember('r1', USER(2)),
      getRoomMember('r1', USER(2)),
      getRoomMember('r2', USER(3)),
      getRoomMember('bad', USER(1)),
    ]);
    expect(byIds().map((c) => [c.url.split('/channels/')[1], (c.body as { ids: string[] }).ids])).toEqual([
      ['r1/members/by-ids', [USER(1), USER(2)]],
      ['r2/members/by-ids', [USER(3)]],
      ['bad/members/by-ids', [USER(1)]],
    ]);
    expect(a).toEqual({ status: 'fulfilled', value: null });
    expect(b).toEqual({ status: 'fulfilled', value: { userId: USER(2) } });
    expect(again).toEqual(b);
    expect(missing).toEqual({ status: 'fulfilled', value: null });
    expect(bad.status).toBe('rejected');
    expect((bad as PromiseRejectedResult).reason.message).toBe('Room not found');
  });

  it('keeps no result cache: a later lookup asks again', async () => {
    await getRoomMember('r1', USER(1));
    await getRoomMember('r1', USER(1));
    expect(byIds()).toHaveLength(2);
  });
});
