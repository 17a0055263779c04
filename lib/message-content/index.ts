export {
  chunkMessageContent,
  isAskUserChunk,
  isMediaItem,
  isTextChunk,
  splitTextAndMedia,
  type CodeChunk,
  type CodeResultChunk,
  type ContentChunk,
  type IndexedContentItem,
  type TextChunk,
} from './chunks';
export {
  defaultStepSummary,
  groupSteps,
  splitMessageSteps,
  stepGroupActionsLabel,
  stepGroupStatus,
  stepStatus,
  type MessageStep,
  type MessageSteps,
  type StepGroup,
  type StepStatus,
} from './steps';
export { applyDesktopActivity, desktopActivityTitle, isDesktopActivitySummary, isDesktopReceipt } from './desktop';
export { GROUPING_WINDOW_MS, areMessagesClose, isGroupedAIMessage, isGroupedUserMessage, isSameLocalDay } from './grouping';
export {
  getRowDecorations,
  getRowTypeKey,
  isJoinedAnswerOf,
  withoutJoinedAnswer,
  type HasUnreadBoundary,
  type ReplyLine,
  type RowDecorationInput,
  type RowDecorations,
} from './decorations';
