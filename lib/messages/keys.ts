import type { PageDirection } from './sortedIds';

// The messages API's query keys.

export const MessageQueryKeys = {
  all: ['messages'] as const,
  messages: () => ['messages', 'messages'] as const,
  /** The id pages of one conversation view. */
  roomMessagesV2: (roomId: string, threadRootId?: string | null, repliesView?: boolean) =>
    [...MessageQueryKeys.messages(), roomId, threadRootId || 'root', repliesView ? 'repliesView' : 'noRepliesView'] as const,
  /** One raw history page as the service sent it. */
  rawMessagesV2: (
    roomId: string,
    threadRootId: string | null | undefined,
    repliesView: boolean | undefined,
    direction: PageDirection,
    anchorMessageId?: string | null,
  ) => [...MessageQueryKeys.messages(), 'rawMessagesV2', roomId, threadRootId || null, repliesView || false, direction, anchorMessageId || null] as const,
  canEdit: (roomId: string, messageId: string) => [...MessageQueryKeys.all, 'canEdit', roomId, messageId] as const,
  roomMentions: (roomId: string, query?: string) => [...MessageQueryKeys.all, 'roomMentions', roomId, query ?? ''] as const,
  roomContext: (roomId: string) => [...MessageQueryKeys.all, 'roomContext', roomId] as const,
  messageReactions: (roomId: string, messageId: string) => [...MessageQueryKeys.all, 'messageReactions', roomId, messageId] as const,
  bookmarks: () => ['messages', 'bookmarks'] as const,
  bookmarksList: (scope?: string) => [...MessageQueryKeys.bookmarks(), 'list', scope || 'all'] as const,
  roomBookmarkIds: (roomId: string) => [...MessageQueryKeys.bookmarks(), 'room', roomId, 'ids'] as const,
};
