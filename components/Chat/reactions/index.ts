export { ReactionChip, type ReactionChipProps } from './ReactionChip';
export { ReactionsRow, type ReactionsRowProps } from './ReactionsRow';
export { REACTIONS_DIALOG_WIDTH, REACTIONS_LIST_MAX_HEIGHT, ReactionsView, type ReactionsViewProps } from './ReactionsView';
export { QUICK_REACTIONS, QuickReactionBar, type QuickReactionBarProps } from './QuickReactionBar';
