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
