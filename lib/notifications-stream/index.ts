export * from './protocol';
export { RoomQueryKeys, NotificationQueryKeys, UNREAD_FILTER } from './queryKeys';
export {
  createInvalidatingRefresher,
  getReadStateRefresher,
  setReadStateRefresher,
  type ReadStateRefresher,
  type UnreadDropRule,
} from './refresh';
export {
  acceptNewestMessage,
  handleSSEEvent,
  newestMessages,
  registerSSEHandlers,
  resyncFromServerState,
  updateRoomTimestampInCache,
  uuidV7Time,
  type DesktopNotificationContext,
  type SSEHandlerContext,
  type StreamNotification,
} from './handlers';
export {
  NotificationStream,
  createNotificationEventSource,
  isEventSourceClosed,
  isEventSourceConnecting,
  issueSSETicket,
  notificationStreamUrl,
  type NotificationStreamDeps,
  type StreamSource,
} from './stream';
export {
  NotificationSSEProvider,
  isInDesktopShell,
  setDesktopNotificationContextSource,
  useNotificationSSE,
  type UseNotificationSSEOptions,
} from './useNotificationSSE';
