// Emoji: the standard catalogue (loaded lazily), suggestions for a keyword, the recent-emoji history, and a
// workspace's own emoji.

export { loadEmojiCatalogue, loadedEmojiCatalogue, toCatalogue, type EmojiEntry } from './catalogue';
export {
  EMOJI_SHORTCUTS,
  MAX_EMOJI_RESULTS,
  customEmojiEntries,
  customEmojiShortcode,
  searchEmojis,
  type CustomEmoji,
  type EmojiResult,
} from './search';
export {
  EMOJI_HISTORY_LIMIT,
  EMOJI_PICKER_RECENT_KEY,
  emojiHistorySessionKey,
  isCustomEmojiText,
  readEmojiHistory,
  recordEmojiUse,
  withRecorded,
} from './history';
export { EMOJI_UPLOAD_TIMEOUT_MS, deleteWorkspaceEmoji, getWorkspaceEmojis, uploadWorkspaceEmoji, type WorkspaceEmoji } from './api';
export { EmojiQueryKeys } from './keys';
export {
  WORKSPACE_EMOJI_REFETCH_MS,
  emojiImagesByShortcode,
  requestUnknownShortcodes,
  resetEmojiLoadTimesForTests,
  useEmojiCatalogue,
  useWorkspaceEmojis,
  workspaceEmojisQuery,
} from './queries';
