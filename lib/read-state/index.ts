import { setNotificationReadStateRefresher } from '@/lib/notifications';

import { getReadStateRefresher } from './refresher';

// The notification hooks refresh through this coordinator (it sits above them, so it plugs itself in).
setNotificationReadStateRefresher(getReadStateRefresher);

export {
  createInvalidatingRefresher,
  getReadStateRefresher,
  setReadStateRefresher,
  type ReadStateRefresher,
  type RefresherOf,
  type UnreadDropRule,
} from './refresher';
export { READ_STATE_CHANGED, readStateStreamHandlers } from './realtime';
export { STREAM_HANDLERS } from './streamHandlers';
export { READ_STATE_MUTATION_KEY, readStateWriteInFlight } from './inFlight';
export {
  NOTIFICATION_LIST_REFRESH_DEBOUNCE_MS,
  REFRESH_MAX_WAIT_MS,
  REPLIES_LAYOUT_REFRESH_DEBOUNCE_MS,
  ROOM_META_REFRESH_DEBOUNCE_MS,
  UNREAD_COUNT_RECONCILE_DEBOUNCE_MS,
  UNREAD_COUNT_RECONCILE_MAX_WAIT_MS,
  UNREAD_LIST_REFRESH_DEBOUNCE_MS,
  UNREAD_LIST_REFRESH_MAX_WAIT_MS,
  createReadStateCoordinator,
  dropClearedRoomFromUnreadLists,
  dropReadRoomFromUnreadLists,
  isRoomMetaKey,
  isUnreadChannelList,
  notificationReadStateScope,
  pruneReadRoomsFromUnreadLists,
  readStateCoordinator,
  scheduleAllRoomMetaRefresh,
  scheduleNotificationListRefresh,
  scheduleNotificationsRefresh,
  scheduleRepliesLayoutRefresh,
  scheduleRoomMetaRefresh,
  scheduleUnreadChannelListRefresh,
  scheduleUnreadCountReconcile,
  unreadCountsReconcilePending,
  type ReadStateCoordinator,
} from './coordinator';
export {
  clearAllUnreadCounts,
  clearChannelFromUnreadCounts,
  clearChannelNotificationsFromUnreadCounts,
  unreadBucketForChannelType,
  type UnreadCountRecord,
} from '@/lib/notifications';
export { hasUnreadBoundary, locateUnreadBoundary, type UnreadBoundary } from './boundary';
export { UnreadVisitProvider, useUnreadVisit, type UnreadVisit } from './unreadVisit';
export { isAppFocused, useAppFocused } from './appFocus';
export {
  MARK_CHANNEL_UNREAD_OUTSIDE_LIST,
  MARK_THREAD_UNREAD_OUTSIDE_LIST,
  RESTORE_IN_PROGRESS_ROOM,
  RESTORE_IN_PROGRESS_THREAD,
  useMarkChannelUnread,
  useMarkThreadUnread,
  useUpdateLastReadChannelMessage,
  useUpdateLastReadThreadReply,
} from './mutations';
export { READ_MARKER_WRITE_DELAY_MS, useReadMarker, type ReadMarker, type UseReadMarkerOptions } from './useReadMarker';
export {
  resetUnreadPillDismissals,
  unreadPillKey,
  useUnreadPill,
  type UnreadPillGeometry,
  type UnreadPillState,
  type UseUnreadPillOptions,
} from './useUnreadPill';
export { markAllNotificationsAsRead, markChannelNotificationsAsRead } from './markChannelNotificationsRead';
