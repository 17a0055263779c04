export { NotificationQueryKeys } from './keys';
export { cancelNotificationQueries, invalidateNotificationLists, invalidateUnreadCount } from './cache';
export {
  getDesktopNotificationContext,
  setDesktopNotificationContextSource,
  type DesktopNotificationContext,
  type StreamNotification,
} from './desktop';
export { NOTIFICATION_NEW, notificationStreamHandlers } from './realtime';
export {
  cancelUnreadCount,
  clearAllUnreadCounts,
  clearChannelFromUnreadCounts,
  clearChannelNotificationsFromUnreadCounts,
  getUnreadCountRecord,
  refetchActiveNotificationLists,
  refetchUnreadCount,
  restoreUnreadCountRecord,
  roomHasUnreadMentions,
  roomHasUnreadMessages,
  unreadBucketForChannelType,
  updateUnreadCountRecord,
  type UnreadBucket,
  type UnreadCountRecord,
} from './unreadCounts';
