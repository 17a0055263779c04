export {
  MESSAGE_PAGE_LIMIT,
  SHARE_CHAT_KINDS,
  fetchHistoryPage,
  idPageOf,
  setRawPage,
  listKey as chatMessagesListKey,
  rawPageKey as chatMessagesRawPageKey,
  setShareChatPageFetcher,
  type HistoryView,
  type RawHistoryPage,
  type ShareChatPageFetcher,
  type ShareChatPageRequest,
} from './history';
export { initialPageParam, useChatMessages, type UseChatMessagesOptions } from './useChatMessages';
export * from './events';
export {
  answerQuestionArgs,
  cancelMessageArgs,
  deviceTimeZone,
  regenerateMessageArgs,
  sendMessageArgs,
  typingArgs,
  type SendMessageInput,
  type SendMessageResult,
} from './commands';
export { HANDLER_REMOVAL_DELAY_MS, toChatEvent, useChatSubscription, type UseChatSubscriptionOptions } from './useChatSubscription';
