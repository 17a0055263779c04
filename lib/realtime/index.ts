export * from './protocol';
export * from './timing';
export {
  getRealtimeTicket,
  getWebSocketUrl,
  closeWebSocket,
  clearWebSocketHandlers,
  type RealtimeTicket,
} from './socket';
export {
  RealtimeConnection,
  SEND_REQUEST_EXPIRED_MESSAGE,
  type RealtimeDeps,
  type RealtimeError,
  type RealtimeEventHandler,
  type RealtimeSnapshot,
  type QueuedCommand,
  type SendCommandResult,
} from './connection';
export { useRealtimeSocket, type RealtimeSocketApi, type UseRealtimeSocketOptions } from './useRealtimeSocket';
export { RealtimeProvider, RealtimeContext, useRealtime, type RealtimeContextValue, type RealtimeProviderProps } from './RealtimeProvider';
export {
  cacheExpiredSendError,
  generateErrorMessage,
  setExpiredSendMessageStore,
  type ExpiredSendMessageStore,
  type LocalMessage,
} from './expiredSend';
