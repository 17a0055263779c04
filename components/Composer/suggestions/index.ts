export { useComposerSuggestions, type ComposerSuggestions, type MentionKind, type SuggestionInsertion, type SuggestionOption } from './useComposerSuggestions';
export { SuggestionPopover, type SuggestionPopoverProps } from './SuggestionPopover';
export {
  AddMembersDialog,
  UnaddableNotice,
  batchAdditions,
  mentionRoomKind,
  reportBatch,
  unaddableText,
  type AddMembersDialogProps,
  type InviteRole,
  type MentionRoomKind,
  type UnaddableNoticeProps,
} from './AddMembersDialog';
