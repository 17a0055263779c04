// The notification stream: a generic transport. It knows its own system events; every domain hands it the
// handlers of its events and its part of the refetch after a gap.
export * from './protocol';
export {
  StreamHandlerTable,
  type EventSourceLike,
  type SSEHandlerContext,
  type StreamEventHandler,
  type StreamHandlers,
  type StreamResyncHandler,
} from './registry';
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
export { NotificationSSEProvider, isInDesktopShell, useNotificationSSE, type UseNotificationSSEOptions } from './useNotificationSSE';
