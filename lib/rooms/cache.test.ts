import { QueryClient, QueryObserver } from '@tanstack/react-query';

import { scopeHoldsRoomType, shownUnreadListsMissRoom, updateRoomTimestampInCache } from './cache';
import { RoomQueryKeys, UNREAD_FILTER } from './keys';

let queryClient: QueryClient;

beforeEach(() => {
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});

afterEach(() => queryClient.clear());

const T0 = '2026-01-01T00:00:00.000Z';
const room = (id: string, extra: Record<string, unknown> = {}) => ({ id, type: 'CHANNEL', updatedOn: T0, lastMessagePreview: 'old', ...extra });

describe('the room-list updater', () => {
  const update = { messageId: 'm1', timestamp: '2026-02-01T00:00:00.000Z', preview: 'new', senderId: 'user:u2' };

  test('on an empty cache it creates nothing', async () => {
    await updateRoomTimestampInCache(queryClient, 'ws-1', 'r1', update);
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
  });

  test('on a paged list it updates the room on every page and in starred, and nothing else', async () => {
    const all = RoomQueryKeys.channelList('ws-1', 'all', 'all');
    const other = RoomQueryKeys.channelList('ws-2', 'all', 'all');
    const paged = { pageParams: [0, 1], pages: [{ rooms: [room('r0')], starred: [room('r1')] }, { rooms: [room('r1'), room('r2')] }] };
    queryClient.setQueryData(all, paged);
    queryClient.setQueryData(other, { pages: [{ rooms: [room('r1')] }] });

    await updateRoomTimestampInCache(queryClient, 'ws-1', 'r1', update);

    const moved = { id: 'r1', updatedOn: '2026-02-01T00:00:00.000Z', lastMessagePreview: 'new', lastMessageSenderId: 'user:u2' };
    expect(queryClient.getQueryData(all)).toEqual({
      pageParams: [0, 1],
      pages: [{ rooms: [room('r0')], starred: [{ ...room('r1'), ...moved }] }, { rooms: [{ ...room('r1'), ...moved }, room('r2')] }],
    });
    // Another workspace's list is not this event's.
    expect(queryClient.getQueryData(other)).toEqual({ pages: [{ rooms: [room('r1')] }] });
  });

  test('a room not yet listed is not added; a single-page list holding it moves, never back in time', async () => {
    const unlisted = RoomQueryKeys.channelList('ws-1', 'all', 'all');
    const newer = RoomQueryKeys.channelList('ws-1', 'channels', 'all');
    queryClient.setQueryData(unlisted, { pages: [{ rooms: [room('r0')] }] });
    queryClient.setQueryData(newer, { rooms: [room('r9', { updatedOn: '2026-03-01T00:00:00.000Z' })] });

    await updateRoomTimestampInCache(queryClient, 'ws-1', 'r1', update);
    expect(queryClient.getQueryData(unlisted)).toEqual({ pages: [{ rooms: [room('r0')] }] });

    await updateRoomTimestampInCache(queryClient, 'ws-1', 'r9', update);
    expect(queryClient.getQueryData(newer)).toEqual({
      rooms: [room('r9', { updatedOn: '2026-03-01T00:00:00.000Z', lastMessagePreview: 'new', lastMessageSenderId: 'user:u2' })],
    });
  });

  test('without a timestamp the time comes from a time-ordered message id', async () => {
    const list = RoomQueryKeys.channelList('ws-1', 'all', 'all');
    queryClient.setQueryData(list, { rooms: [room('r1')] });
    const at = Date.parse('2026-05-01T12:00:00.000Z');
    const messageId = `${at.toString(16).padStart(12, '0').replace(/^(.{8})(.{4})$/, '$1-$2')}-7000-8000-000000000000`;
    await updateRoomTimestampInCache(queryClient, 'ws-1', 'r1', { messageId });
    expect((queryClient.getQueryData(list) as { rooms: { updatedOn: string }[] }).rooms[0].updatedOn).toBe('2026-05-01T12:00:00.000Z');
  });
});

describe('unread lists on screen', () => {
  const show = (scope: string, data: unknown) => {
    const key = RoomQueryKeys.channelList('ws-1', scope, UNREAD_FILTER);
    queryClient.setQueryData(key, data);
    return new QueryObserver(queryClient, { queryKey: key, queryFn: () => data, staleTime: Infinity }).subscribe(() => {});
  };

  test.each([
    // lists shown (scope and rooms), the room's type in the lists, whether one may be missing it
    ['none shown', [], undefined, false],
    ['it holds the room', [['all', ['r1']]], 'CHANNEL', false],
    ['its scope cannot hold the type', [['dms', []]], 'CHANNEL', false],
    ['its scope can hold the type', [['channels', []]], 'CHANNEL', true],
    ['the type is unknown', [['dms', []]], undefined, true],
  ] as const)('%s: %p', (_what, shown, type, missing) => {
    if (type) queryClient.setQueryData(RoomQueryKeys.channelList('ws-1', 'all', 'all'), { rooms: [room('r1', { type })] });
    const stops = shown.map(([scope, ids]) => show(scope, { rooms: ids.map((id) => room(id)) }));
    expect(shownUnreadListsMissRoom(queryClient, 'ws-1', 'r1')).toBe(missing);
    stops.forEach((stop) => stop());
  });
});

describe('scopes', () => {
  test.each([
    ['CHANNEL', ['all', 'channels']],
    ['DM', ['all', 'dms']],
    ['LANDING_DM', ['all', 'dms']],
    ['THREAD', ['all', 'threads']],
    ['LIVE', []],
    ['LANDING_THREAD', []],
    ['SOMETHING_NEW', ['all', 'threads']],
  ])('a %s room fits the scopes %p', (type, scopes) => {
    expect(['all', 'channels', 'dms', 'threads'].filter((s) => scopeHoldsRoomType(s, type))).toEqual(scopes);
  });
});
