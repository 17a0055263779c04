// The composer's logic: what a send carries and when it is allowed, lengths and keys, attachments and uploads,
// edits. The screens that use it live in components/Composer.

export * from './constants';
export { createEphemeralIdGenerator, generateEphemeralId, randomUuid, type EphemeralIdSource } from './ids';
export * from './mentions';
export {
  countRichPlainLength,
  insertWithinLimit,
  markdownWithinLimit,
  plainChangeAllowed,
  richEditAllowed,
  richTextTooLongToast,
  showRichTextTooLong,
  type RichBlock,
  type RichLeaf,
} from './limits';
export { expandedInputHeight, inputHeightFor, maxHeightReached } from './heights';
export {
  EEnterKeyBehavior,
  IME_PROCESS_KEY_CODE,
  decideComposerKey,
  isImeComposing,
  moveHighlight,
  type ComposerKeyAction,
  type ComposerKeyContext,
  type ComposerKeyEvent,
  type SuggestionKind,
} from './keyboard';
export {
  EnterKeyBehaviorPreference,
  RichComposerPreferenceStore,
  RichFormattingPreferenceStore,
  useEnterKeyBehavior,
  useRichComposerPreference,
  useRichFormattingPreference,
  type RichComposerPreference,
} from './preferences';
export {
  REMOTE_PROMPT_MAX_BYTES,
  REMOTE_PROVIDER_TYPES,
  RemoteRequestRefusal,
  checkRemotePromptSize,
  emptyRemotePromptText,
  getRemoteSlashEntries,
  getRemoteCodingPort,
  parseRemotePrefix,
  resolveRemoteSend,
  setRemoteCodingPort,
  type RemoteCheck,
  type RemoteCodingPort,
  type RemotePrefix,
  type RemoteProviderType,
  type RemoteRequest,
  type RemoteRequestInput,
  type SlashEntry,
} from './remote';
export { utf8ByteLength } from './utf8';
export { canSend, evaluateSendAdmission, type SendAdmission, type SendAdmissionInput, type SendRefusalReason } from './admission';
export { buildNewMessageEvent, type NewMessageEvent, type NewMessageInput, type SkillSelection } from './sendRequest';
export { NO_DRAFT_SYNC, type DraftSendPort, type PreparedDraftSend, type SentContent } from './drafts';
export {
  isSendInFlight,
  runPlainSend,
  subscribeSendsInFlight,
  usePlainSend,
  useSendInFlight,
  type ComposerSendResult,
  type ControllerSendResult,
  type PlainSendDeps,
  type PlainSendInput,
  type SendNotAdmittedReason,
} from './plainSend';
export { setComposerNotifier, notifyComposer, type ComposerNotifier, type ComposerToast } from './notify';
export {
  EMPTY_ATTACHMENTS,
  allAttachmentsUploaded,
  attachmentPaths,
  attachmentSetsDiffer,
  hasFailedAttachment,
  hasUploadingAttachment,
  limitAttachments,
  tooManyAttachmentsToast,
  type AttachmentUploadStatus,
  type AttachmentsMap,
  type ComposerAttachment,
} from './attachments';
export {
  createRichAttachmentSession,
  type RichAttachmentInput,
  type RichAttachmentSession,
  type RichAttachmentSnapshot,
  type RichAttachmentStatus,
  type RichSessionAttachment,
  type RichSubmission,
  type RichUploadFile,
  type RichUploadHandle,
} from './richAttachmentSession';
export { editableTextOf, editedContentOf, existingAttachmentsOf, writeMessageEdit, type EditWriterDeps, type EditWriterInput } from './editWriter';
export * from './uploads';
export * from './richText';
export { TYPING_IDLE_MS, useTypingPresence, type TypingPresence, type TypingPresenceOptions } from './typingPresence';
export { onComposerFocusRequest, requestComposerFocus, takeComposerFocusRequest } from './focusRequest';
