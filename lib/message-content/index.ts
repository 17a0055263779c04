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
export {
  REMEMBERED_ANSWERS_MAX,
  forgetRememberedAnswers,
  getRememberedAnswer,
  rememberAnswer,
  useRememberedAnswer,
} from './rememberedAnswers';
export {
  ANSWER_PREVIEW_MAX_CHARS,
  answerPreview,
  areQuestionValuesValid,
  fieldHasValue,
  initialFieldValue,
  initialQuestionValues,
  isFieldValid,
  isNumberInput,
  normalizeQuestionOption,
  normalizeQuestionOptions,
  questionAnswerObject,
  questionFields,
  type QuestionField,
  type QuestionFieldKind,
  type QuestionOption,
  type QuestionOptionPreview,
  type QuestionValue,
  type QuestionValues,
} from './questionForm';
export { GROUNDING_IMAGE_SOURCES_MAX, groundingImageSources, type GroundingImageSource } from './groundingImages';
export { firstExternalUrl, linkPreviewTexts, type LinkPreview } from './linkPreview';
export {
  SCHEDULED_TASK_CREATED,
  isScheduledTaskReceipt,
  receiptDestination,
  scheduleWords,
  scheduledTaskLink,
  takeScheduledTaskReceipts,
  type ReceiptDestination,
  type ScheduleWords,
  type ScheduledTaskReceipt,
  type ScheduledTaskSchedule,
  type ScheduledTaskTarget,
} from './receipts';
export { displayHost, safeWebUrl } from './webUrl';
