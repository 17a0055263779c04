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
  type MessagesPageFetcher,
  type MessagesPageRequest,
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
export { AI_CHUNK_FLUSH_INTERVAL_MS, ChunkCoalescer } from './chunkCoalescer';
export { buildResponseSlot, buildSlotContent, type StreamItem } from './responseSlot';
export { EResponsePhase, MARK_TTL_MS, PRUNE_INTERVAL_MS, acceptedChannelId } from './controllerState';
export {
  ChatRealtimeController,
  responseScopeOf,
  type ChatControllerDeps,
  type ChatToast,
  type ChatUser,
  type SendRequest,
  type Typer,
} from './controller';
export { TYPING_TIMEOUT_MS } from './typers';
export { clearAllTypingUsers, getTypingUsers, recordTypingStarted, recordTypingStopped, useTypingUsers } from './typingUsers';
export { ANSWER_CONFIRMATION_TIMEOUT_MS, AnswerQuestions, type AnswerQuestionDeps } from './answerQuestion';
export {
  contentKey,
  continuesAgentSession,
  greetingPlaceholder,
  mergeChatMessages,
  settledContextOf,
  type MergeCache,
  type MergeInput,
  type MergeResult,
  type SettledContext,
} from './mergedList';
export { homeRoomRoute, homeTabRoute, setChatToaster, showChatToast } from './chatRoutes';
export { useChatRealtime, type ChatSendRequest, type UseChatRealtimeOptions } from './useChatRealtime';
export { useMergedChatMessages, type UseMergedChatMessagesOptions } from './useMergedChatMessages';
export {
  RELOAD_TO_ANSWER,
  answerRouteOf,
  canStopMessage,
  regenerateTargetOf,
  stopDiscardsIfEmpty,
  triggeringIdOf,
  type AnswerRoute,
  type RowActionContext,
} from './rowActions';
