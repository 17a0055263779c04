export {
  ALL_TAB_KEY,
  buildTabs,
  hasReacted,
  reactionChipLabel,
  resolveReactionUsers,
  sortReactionEntries,
  type ReactionEntry,
  type ReactionPerson,
  type ReactionTab,
  type ResolvedReactionUsers,
} from './tabs';
export { currentUserId, useReactions, type UseReactionsResult } from './useReactions';
export { roomMemberKey, useRoomPeople } from './people';
