import { EmojiHistoryStore, getSessionItem, getSharedItem, setSessionItem } from '@/lib/storage';

// The emoji a person used last, newest first: per account and workspace for this session, and (standard emoji
// only) in the person's own stored history, which outlives a logout. The emoji picker keeps a shared list of its own.

export const EMOJI_HISTORY_LIMIT = 14;
export const EMOJI_PICKER_RECENT_KEY = 'emoji_picker_recent_emojis';

export const emojiHistorySessionKey = (accountId: string, workspaceId: string) => `emojiHistory:${accountId}:${workspaceId}`;

/** A custom emoji is kept as its shortcode. */
export const isCustomEmojiText = (emoji: string) => /^:[^\s:]+:$/.test(emoji);

const textsOf = (value: unknown): string[] =>
  Array.isArray(value)
    ? value
        .map((item) => (typeof item === 'string' ? item : item && typeof item === 'object' && typeof (item as { emoji?: unknown }).emoji === 'string' ? (item as { emoji: string }).emoji : null))
        .filter((item): item is string => !!item)
    : [];

export function withRecorded(list: readonly string[], emoji: string): string[] {
  return [emoji, ...list.filter((item) => item !== emoji)].slice(0, EMOJI_HISTORY_LIMIT);
}

function safely<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

export function recordEmojiUse(accountId: string, workspaceId: string, emoji: string): void {
  const key = emojiHistorySessionKey(accountId, workspaceId);
  setSessionItem(key, withRecorded(textsOf(getSessionItem(key)), emoji));
  if (isCustomEmojiText(emoji)) return;
  safely(() => EmojiHistoryStore.setItem(withRecorded(textsOf(EmojiHistoryStore.getItem()).filter((e) => !isCustomEmojiText(e)), emoji)));
}

export function readEmojiHistory(accountId: string, workspaceId: string): string[] {
  const inSession = getSessionItem(emojiHistorySessionKey(accountId, workspaceId));
  if (inSession !== undefined) return textsOf(inSession).slice(0, EMOJI_HISTORY_LIMIT);
  const stored = safely(() => EmojiHistoryStore.getItem());
  if (stored !== undefined) return textsOf(stored).filter((e) => !isCustomEmojiText(e)).slice(0, EMOJI_HISTORY_LIMIT);
  const picker = safely(() => getSharedItem(EMOJI_PICKER_RECENT_KEY));
  return textsOf(picker).filter((e) => !isCustomEmojiText(e)).slice(0, EMOJI_HISTORY_LIMIT);
}
