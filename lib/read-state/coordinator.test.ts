import { QueryClient, QueryObserver, type QueryKey } from '@tanstack/react-query';

import { NotificationQueryKeys } from '@/lib/notifications';
import { RoomQueryKeys, UNREAD_FILTER } from '@/lib/rooms';

import {
  createReadStateCoordinator,
  readStateCoordinator,
  scheduleRoomMetaRefresh,
  scheduleUnreadCountReconcile,
  unreadCountsReconcilePending,
  type ReadStateCoordinator,
} from './coordinator';
import { READ_STATE_MUTATION_KEY } from './inFlight';

jest.useFakeTimers();

let queryClient: QueryClient;
let coordinator: ReadStateCoordinator;
let fetches: Record<string, number>;
let stopShowingCount: () => void;

// A cached query that counts its fetches, so a refresh shows as a fetch.
function seed(name: string, queryKey: QueryKey, data: unknown = {}) {
  fetches[name] = 0;
  queryClient.setQueryDefaults(queryKey, {
    queryFn: async () => {
      fetches[name] += 1;
      return data;
    },
  });
  queryClient.setQueryData(queryKey, data);
}

beforeEach(() => {
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  coordinator = createReadStateCoordinator(queryClient);
  fetches = {};
  seed('unreadCount', NotificationQueryKeys.unreadCount, { unreadCountGlobal: 1 });
  // The count is on screen (the navigation's badge).
  stopShowingCount = new QueryObserver(queryClient, { queryKey: NotificationQueryKeys.unreadCount }).subscribe(() => {});
});
afterEach(() => {
  stopShowingCount();
  coordinator.cancel();
  queryClient.clear();
});

const invalidated = (queryKey: QueryKey) => queryClient.getQueryState(queryKey)?.isInvalidated === true;

/** A read-state write that runs until `finish` is called. */
function runningWrite() {
  let finish!: () => void;
  const done = new Promise<void>((resolve) => (finish = resolve));
  const mutation = queryClient.getMutationCache().build(queryClient, { mutationKey: READ_STATE_MUTATION_KEY, mutationFn: () => done });
  const settled = mutation.execute(undefined);
  return { finish: async () => (finish(), await settled) };
}

describe('each refresh is a debounce with a maximum wait', () => {
  const meta = RoomQueryKeys.meta('r1');
  const unreadList = RoomQueryKeys.channelList('ws', 'all', UNREAD_FILTER);
  const notifications = [...NotificationQueryKeys.lists, 'all'];
  test.each<[string, (c: ReadStateCoordinator) => void, QueryKey, number, number]>([
    ['unread count reconcile', (c) => c.scheduleUnreadCountReconcile(), NotificationQueryKeys.unreadCount, 600, 2000],
    ['unread list refresh', (c) => c.scheduleUnreadChannelListRefresh(), unreadList, 200, 3000],
    ['notification list refresh', (c) => c.scheduleNotificationListRefresh(), notifications, 300, 1500],
    ['replies layout refresh', (c) => c.scheduleRepliesLayoutRefresh(), RoomQueryKeys.repliesLayout, 300, 1500],
    ['room meta refresh', (c) => c.scheduleRoomMetaRefresh('r1'), meta, 300, 1500],
  ])('%s', (_name, schedule, key, wait, maxWait) => {
    queryClient.setQueryData(key, {});
    schedule(coordinator);
    jest.advanceTimersByTime(wait - 1);
    expect(invalidated(key)).toBe(false);
    jest.advanceTimersByTime(1);
    expect(invalidated(key)).toBe(true);

    // Asked again and again within the debounce, it still runs once the maximum wait is over.
    queryClient.setQueryData(key, {});
    const step = wait - 50;
    let waited = 0;
    while (waited + step < maxWait) {
      schedule(coordinator);
      jest.advanceTimersByTime(step);
      waited += step;
      expect(invalidated(key)).toBe(false);
    }
    schedule(coordinator);
    jest.advanceTimersByTime(maxWait - waited);
    expect(invalidated(key)).toBe(true);
  });

  test('a room meta refresh covers every room asked for since the last run, and "all" covers every room', () => {
    for (const id of ['r1', 'r2', 'r3']) queryClient.setQueryData(RoomQueryKeys.meta(id), {});
    coordinator.scheduleRoomMetaRefresh('r1');
    coordinator.scheduleRoomMetaRefresh('r2');
    jest.advanceTimersByTime(300);
    expect(['r1', 'r2', 'r3'].map((id) => invalidated(RoomQueryKeys.meta(id)))).toEqual([true, true, false]);
    coordinator.scheduleAllRoomMetaRefresh();
    jest.advanceTimersByTime(300);
    expect(invalidated(RoomQueryKeys.meta('r3'))).toBe(true);
  });
});

test('a reconcile with the count on no screen marks it stale and asks nothing (the app may have left its signed-in pages)', async () => {
  stopShowingCount();
  coordinator.scheduleUnreadCountReconcile();
  await jest.advanceTimersByTimeAsync(5000);
  expect(fetches.unreadCount).toBe(0);
  expect(invalidated(NotificationQueryKeys.unreadCount)).toBe(true);
  stopShowingCount = () => {};
});

describe('refreshes wait for read-state writes', () => {
  test('a refresh whose timer fires while a write runs re-arms itself and runs after the write', async () => {
    const write = runningWrite();
    coordinator.scheduleUnreadCountReconcile();
    jest.advanceTimersByTime(600);
    jest.advanceTimersByTime(5000);
    expect(fetches.unreadCount).toBe(0);
    expect(coordinator.unreadCountsReconcilePending()).toBe(true);

    await write.finish();
    await jest.advanceTimersByTimeAsync(600);
    expect(fetches.unreadCount).toBe(1);
    expect(coordinator.unreadCountsReconcilePending()).toBe(false);
  });

  test('the pending mark holds until a refetch started after the last request completes', async () => {
    coordinator.scheduleUnreadCountReconcile();
    await jest.advanceTimersByTimeAsync(600);
    expect(coordinator.unreadCountsReconcilePending()).toBe(false);
    // A request for one room does not make the counts untrustworthy.
    coordinator.scheduleUnreadCountReconcile('r1');
    expect(coordinator.unreadCountsReconcilePending()).toBe(false);
    await jest.advanceTimersByTimeAsync(600);
    expect(fetches.unreadCount).toBe(2);
  });
});

describe('dropping a read room from the unread lists', () => {
  const unreadList = RoomQueryKeys.channelList('ws', 'all', UNREAD_FILTER);
  const listOf = (...ids: string[]) => ({ pages: [{ rooms: ids.map((id) => ({ id })) }], pageParams: [null] });
  const roomsIn = () => (queryClient.getQueryData(unreadList) as ReturnType<typeof listOf>).pages[0].rooms.map((r) => r.id);
  const record = (extra: Record<string, unknown>) => ({ unreadMsgCountByChannel: { r1: 2 }, unreadMentionCountByChannel: {}, msgCountsComplete: true, ...extra });

  test.each<[string, Record<string, unknown> | undefined, 'read' | 'cleared', string[], boolean]>([
    ['a trusted record without mentions: the room leaves', record({}), 'read', ['r2'], false],
    ['unread mentions keep the room', record({ unreadMentionCountByChannel: { r1: 1 } }), 'read', ['r1', 'r2'], false],
    ['a cleared room with unread messages stays', record({}), 'cleared', ['r1', 'r2'], false],
    ['partial counts: the lists are refreshed instead', record({ msgCountsComplete: false }), 'read', ['r1', 'r2'], true],
    ['no record: the lists are refreshed instead', undefined, 'read', ['r1', 'r2'], true],
  ])('%s', async (_case, counts, rule, left, refreshed) => {
    queryClient.setQueryData(unreadList, listOf('r1', 'r2'));
    if (counts) queryClient.setQueryData(NotificationQueryKeys.unreadCount, counts);
    else queryClient.removeQueries({ queryKey: NotificationQueryKeys.unreadCount });
    await (rule === 'read' ? coordinator.dropReadRoomFromUnreadLists('r1') : coordinator.dropClearedRoomFromUnreadLists('r1'));
    expect(roomsIn()).toEqual(left);
    jest.advanceTimersByTime(200);
    expect(invalidated(unreadList)).toBe(refreshed);
  });

  test('while a reconcile is pending the record is not trusted', async () => {
    queryClient.setQueryData(unreadList, listOf('r1'));
    queryClient.setQueryData(NotificationQueryKeys.unreadCount, record({}));
    const write = runningWrite();
    coordinator.scheduleUnreadCountReconcile();
    await coordinator.dropReadRoomFromUnreadLists('r1');
    expect(roomsIn()).toEqual(['r1']);
    await write.finish();
  });
});

test('the free functions reach the coordinator of the query cache they are given', () => {
  queryClient.setQueryData(RoomQueryKeys.meta('r1'), {});
  scheduleUnreadCountReconcile(queryClient);
  scheduleRoomMetaRefresh(queryClient, 'r1');
  expect(unreadCountsReconcilePending(queryClient)).toBe(true);
  jest.advanceTimersByTime(300);
  expect(invalidated(RoomQueryKeys.meta('r1'))).toBe(true);
  readStateCoordinator(queryClient).cancel();
});
