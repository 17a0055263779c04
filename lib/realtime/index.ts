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
  type RealtimeDeps,
  type RealtimeError,
  type RealtimeErrorPayload,
  type RealtimeEventHandler,
  type RealtimeExtension,
  type RealtimeSnapshot,
  type QueuedCommand,
  type SendCommandResult,
} from './connection';
export { registerRealtimeExtension } from './extensions';
export { useRealtimeSocket, type RealtimeSocketApi, type UseRealtimeSocketOptions } from './useRealtimeSocket';
export { RealtimeProvider, RealtimeContext, useRealtime, type RealtimeContextValue, type RealtimeProviderProps } from './RealtimeProvider';
