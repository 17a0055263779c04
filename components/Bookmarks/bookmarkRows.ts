import type { IconName } from '@/components/kit/icons';
import { getBookmarkPreview } from '@/lib/bookmarks';
import { MENTION_RE } from '@/lib/markdown';
import { CORVESSA_USER, isCorvessaUser, type MessageBookmark } from '@/lib/messages';

// What a bookmarks row shows, and which rows a search keeps.

export type BookmarkScope = 'all' | 'threads' | 'channels' | 'dms';

export const BOOKMARK_SCOPES: readonly BookmarkScope[] = ['all', 'threads', 'channels', 'dms'];

export interface BookmarkRow {
  id: string;
  roomId: string;
  messageId: string;
  threadRootId: string | null;
  isReply: boolean;
  roomName: string | null;
  roomIcon: IconName;
  authorName: string | null;
  authorId: string | null;
  isAgent: boolean;
  /** Empty when the message has nothing to show. */
  preview: string;
  bookmarkedAt: string | null;
}

const str = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function roomTypeIcon(channelType: unknown): IconName {
  switch (channelType) {
    case 'direct_message':
      return 'message-dots-circle';
    case 'thread':
      return 'threads';
    case 'live':
      return 'video-recorder';
    default:
      return 'hash';
  }
}

/** Stored mentions written as their trigger and label. */
export function withoutMentionMarkup(text: string): string {
  return text.replace(MENTION_RE, (_m, trigger: string, label: string) => `${trigger}${label}`);
}

export function toBookmarkRow(bookmark: MessageBookmark): BookmarkRow | null {
  const message = bookmark.message;
  const id = str(bookmark.id);
  const roomId = str(bookmark.channelId) ?? str(message?.channelId);
  const messageId = str(bookmark.messageId) ?? str(message?.id);
  if (!id || !roomId || !messageId) return null;
  const threadRootId = str(bookmark.threadRootId) ?? str(message?.threadRootId);
  const isAgent = message?.role === 'assistant' || isCorvessaUser(message?.userId);
  return {
    id,
    roomId,
    messageId,
    threadRootId,
    isReply: !!threadRootId && threadRootId !== messageId,
    roomName: str(bookmark.channelName),
    roomIcon: roomTypeIcon(bookmark.channelType),
    authorName: isAgent ? CORVESSA_USER.name : str(message?.userName),
    authorId: isAgent ? null : str(message?.userId),
    isAgent,
    preview: withoutMentionMarkup(getBookmarkPreview(message, '')),
    bookmarkedAt: str(bookmark.createdAt),
  };
}

/** Rows whose room name, author or preview holds the query, case-insensitively; all rows for a blank query. */
export function filterBookmarkRows(rows: readonly BookmarkRow[], query: string): BookmarkRow[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...rows];
  return rows.filter((row) => [row.roomName, row.authorName, row.preview].some((field) => !!field && field.toLowerCase().includes(needle)));
}

/** The text split around every case-insensitive occurrence of the query. */
export function highlightParts(text: string, query: string): { text: string; match: boolean }[] {
  const needle = query.trim().toLowerCase();
  if (!needle || !text) return text ? [{ text, match: false }] : [];
  const parts: { text: string; match: boolean }[] = [];
  const lower = text.toLowerCase();
  let at = 0;
  for (let found = lower.indexOf(needle); found >= 0; found = lower.indexOf(needle, at)) {
    if (found > at) parts.push({ text: text.slice(at, found), match: false });
    parts.push({ text: text.slice(found, found + needle.length), match: true });
    at = found + needle.length;
  }
  if (at < text.length) parts.push({ text: text.slice(at), match: false });
  return parts;
}
