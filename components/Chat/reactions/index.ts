export { ReactionChip, type ReactionChipProps } from './ReactionChip';
export { ReactionsRow, type ReactionsRowProps } from './ReactionsRow';
export { REACTIONS_DIALOG_WIDTH, REACTIONS_LIST_MAX_HEIGHT, ReactionsView, type ReactionsViewProps } from './ReactionsView';
export { QuickReactionBar, type QuickReactionBarProps } from './QuickReactionBar';
export { EMOJI_PICKER_HEIGHT, EMOJI_PICKER_WIDTH, EmojiPicker, type EmojiPickerProps } from './EmojiPicker';
export { AddReaction, ReactionPickerSheet, useReactionPicker, type AddReactionProps } from './AddReaction';
