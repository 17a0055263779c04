export {
  cacheExpiredSendError,
  generateErrorMessage,
  setExpiredSendMessageStore,
  SYSTEM_USER,
  type ErrorMessageInput,
  type ExpiredSendMessageStore,
  type LocalMessage,
} from './expiredSend';
export { expireQueuedSend, SEND_REQUEST_EXPIRED_MESSAGE, TYPED_SEND_RETRY_WINDOW_MS } from './sendExpiry';
export { messagesRealtime, registerMessagesRealtime } from './realtime';
