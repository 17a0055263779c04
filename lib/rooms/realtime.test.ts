import { QueryClient } from '@tanstack/react-query';

import { StreamHandlerTable, type SSEHandlerContext } from '@/lib/notifications-stream';
import type { ReadStateRefresher } from '@/lib/read-state';

import { RoomQueryKeys } from './keys';
import { acceptNewestMessage, roomStreamHandlers } from './realtime';

describe('newest message per room', () => {
  test.each([
    // previous record, incoming id and revision, accepted
    [undefined, 'm2', 0, true],
    [{ messageId: 'm2', previewRevision: 0 }, 'm3', 0, true],
    [{ messageId: 'm2', previewRevision: 0 }, 'm1', 5, false],
    [{ messageId: 'm2', previewRevision: 1 }, 'm2', 2, true],
    [{ messageId: 'm2', previewRevision: 2 }, 'm2', 2, false],
    [{ messageId: 'm2', previewRevision: 3 }, 'm2', 2, false],
  ])('after %p, %s revision %d is accepted: %p', (previous, messageId, revision, accepted) => {
    const record = new Map();
    if (previous) record.set('r', previous);
    expect(acceptNewestMessage(record, 'r', messageId, revision)).toBe(accepted);
    expect(record.get('r')).toEqual(accepted ? { messageId, previewRevision: revision } : previous);
  });
});

describe('room layout events', () => {
  // The caches of the active workspace ws-1, of ws-2 which the event may name, and of ws-3 which it never does.
  const KEYS = {
    list1: RoomQueryKeys.channelList('ws-1', 'all', 'all'),
    list2: RoomQueryKeys.channelList('ws-2', 'all', 'all'),
    list3: RoomQueryKeys.channelList('ws-3', 'all', 'all'),
    landingThread1: RoomQueryKeys.landingThread('ws-1'),
    landingDm1: RoomQueryKeys.landingDm('ws-1'),
    landingDm2: RoomQueryKeys.landingDm('ws-2'),
    live1: RoomQueryKeys.liveRooms('ws-1'),
    landingLive1: RoomQueryKeys.landingLive('ws-1'),
    roomR1: RoomQueryKeys.room('r1'),
    metaR1: RoomQueryKeys.meta('r1'),
  } as const;
  type Name = keyof typeof KEYS;

  test.each<[string, Record<string, unknown>, Name[], Name[], number]>([
    // event, payload, caches marked stale, caches removed, metadata refreshes
    ['channel:layout_changed', { channel_id: 'r1' }, ['list1', 'landingThread1', 'roomR1'], [], 1],
    ['channel:layout_changed', { workspace_id: 'ws-2' }, ['list1', 'list2', 'landingThread1'], [], 2],
    ['channel:dms_changed', { workspace_id: 'ws-2' }, ['list1', 'list2'], ['landingDm1', 'landingDm2'], 2],
    ['channel:live_changed', {}, ['live1', 'landingLive1'], [], 1],
  ])('%s %p', (type, payload, stale, removed, metaRefreshes) => {
    const queryClient = new QueryClient();
    for (const key of Object.values(KEYS)) queryClient.setQueryData(key, {});
    const refresher = { scheduleRoomMetaRefresh: jest.fn() } as unknown as jest.Mocked<ReadStateRefresher>;
    const table = new StreamHandlerTable([roomStreamHandlers(() => refresher)]);
    const context: SSEHandlerContext = {
      queryClient,
      getActiveWorkspaceId: () => 'ws-1',
      getUserId: () => 'me',
      isCurrentConnection: () => true,
      onStreamOpened: () => {},
      onActivity: () => {},
    };
    table.handle(type, JSON.stringify({ v: 1, type: 'event', event_type: type, payload }), context);

    const names = Object.keys(KEYS) as Name[];
    expect(names.filter((n) => queryClient.getQueryState(KEYS[n]) === undefined).sort()).toEqual([...removed].sort());
    expect(names.filter((n) => queryClient.getQueryState(KEYS[n])?.isInvalidated).sort()).toEqual([...stale].sort());
    expect(refresher.scheduleRoomMetaRefresh).toHaveBeenCalledTimes(metaRefreshes);
    queryClient.clear();
  });
});
