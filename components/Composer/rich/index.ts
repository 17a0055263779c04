export { RichMessageInput, caretTextOf, snapshotOf, type RichInsertion, type RichMessageInputHandle, type RichMessageInputProps, type RichSnapshot } from './RichMessageInput';
export { RichMessageEditComposer, type RichMessageEditComposerProps } from './RichMessageEditComposer';
export {
  createRichSubmission,
  NO_RICH_DRAFT,
  usePrepareSubmission,
  type PreparedRichAttempt,
  type RichDispatchResult,
  type RichDraftDispatchPort,
  type RichSendDeps,
  type RichSendEnvironment,
  type RichSubmissionController,
} from './usePrepareSubmission';
export { RecoveryView, TranscriptFailureView, recoveryFirstLine, sourceDraftRecoveryReason, type RecoveryReason, type RecoveryState } from './RecoveryView';
export { FORMATTING_COMMANDS, LINK_SHORTCUT, formattingState, type FormattingCommand, type FormattingCommandName, type FormattingStateKey } from './formatting';
export { pastedImageName } from './paste';
