import { QueryClient } from '@tanstack/react-query';

import { NotificationQueryKeys } from '@/lib/notifications';
import { RoomQueryKeys, UNREAD_FILTER } from '@/lib/rooms';

import { createInvalidatingRefresher, type ReadStateRefresher } from './refresher';

// Every cache the refresher may touch, seeded fresh; each refresh must mark exactly its own stale.
const KEYS = {
  unreadList: RoomQueryKeys.channelList('ws-1', 'all', UNREAD_FILTER),
  allList: RoomQueryKeys.channelList('ws-1', 'all', 'all'),
  metaR1: RoomQueryKeys.meta('r1'),
  metaR2: RoomQueryKeys.meta('r2'),
  roomR1: RoomQueryKeys.room('r1'),
  replies: RoomQueryKeys.repliesLayout,
  notificationList: [...NotificationQueryKeys.lists, 'all'],
  unreadCount: NotificationQueryKeys.unreadCount,
} as const;
type Name = keyof typeof KEYS;

test.each<[string, (r: ReadStateRefresher) => unknown, Name[]]>([
  ['notifications', (r) => r.scheduleNotificationsRefresh(), ['notificationList', 'unreadCount']],
  ['notification list', (r) => r.scheduleNotificationListRefresh(), ['notificationList']],
  ['unread count', (r) => r.scheduleUnreadCountReconcile(), ['unreadCount']],
  ['unread room lists', (r) => r.scheduleUnreadRoomListRefresh(), ['unreadList']],
  ['one room metadata', (r) => r.scheduleRoomMetaRefresh('r1'), ['metaR1']],
  ['every room metadata', (r) => r.scheduleRoomMetaRefresh(), ['metaR1', 'metaR2']],
  ['replies layout', (r) => r.scheduleRepliesLayoutRefresh(), ['replies']],
  ['read-room drop', (r) => r.dropRoomFromUnreadLists('r1', 'mentions'), ['unreadList']],
])('the %s refresh marks only its caches stale', async (_what, refresh, stale) => {
  const queryClient = new QueryClient();
  for (const key of Object.values(KEYS)) queryClient.setQueryData(key, {});
  await refresh(createInvalidatingRefresher(queryClient));
  const marked = (Object.keys(KEYS) as Name[]).filter((name) => queryClient.getQueryState(KEYS[name])?.isInvalidated);
  expect(marked.sort()).toEqual([...stale].sort());
  queryClient.clear();
});
