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
