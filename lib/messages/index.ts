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
export * from './types';
export {
  CORVESSA_AGENT_EMAIL,
  CORVESSA_ID,
  CORVESSA_USER,
  CORVESSA_USER_MESSAGE_FIELDS,
  ERROR_MESSAGE_SUFFIX,
  PLACEHOLDER_MESSAGE_ID,
  RESPONSE_SLOT_SUFFIX,
  UNKNOWN_ERROR_MESSAGE_ID,
  clientMessageTimestamp,
  compareMessageIds,
  errorMessageId,
  getUUIDv7Timestamp,
  idSortKey,
  isCorvessaUser,
  isReply,
  isReplyRoot,
  isResponseSlotId,
  isTimeOrderedMessageId,
  readPositionAdvances,
  responseSlotId,
  triggeringIdOfResponseSlot,
} from './ids';
export {
  LIVE_PROGRESS_MAX_CHARS,
  getLiveWorkSessionProgress,
  getWorkSessionId,
  keepsStoredSession,
  mergeReactions,
  mergeReplyRootWorkSession,
  mergeServerMessage,
  mergeWorkSessionSummary,
  toMicroseconds,
} from './merge';
export * from './store';
export * from './targets';
export * from './sortedIds';
export { MessageQueryKeys } from './keys';
export {
  MESSAGES_PATH,
  MESSAGE_FEEDBACK_ISSUES,
  addReaction,
  bookmarkMessage,
  deleteMessage,
  deleteMessageBookmark,
  editMessage,
  getCanEditMessage,
  getMessageBookmarkIds,
  getMessageBookmarks,
  getMessages,
  getReplyMessages,
  parseMessage,
  removeReaction,
  submitMessageFeedback,
  type EditMessageBody,
  type HistoryRequest,
  type MessageBookmark,
  type MessageBookmarksPage,
  type MessageBookmarksRequest,
  type MessageFeedback,
  type MessageFeedbackIssue,
  type MessagePermissions,
  type MessagesPage,
  type ReactionsReply,
  type ReplyMessagesPage,
} from './api';
// The store and the API both have a `getMessage`: each is also reachable through its own namespace.
export * as messagesApi from './api';
export * as messageStore from './store';
export { useSubmitMessageFeedback } from './queries';
export {
  MESSAGE_PERMISSIONS_FRESH_MS,
  canDeleteMessage,
  checkMessageAccess,
  messagePermissionsQuery,
  useCanDeleteMessage,
  useCanEditMessage,
  useDeleteMessage,
  useHasUpdateMessageAccess,
  type DeleteRightsInput,
  type DeleteRightsRoom,
  type MessageAccess,
} from './permissions';
