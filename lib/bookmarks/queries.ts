import { useInfiniteQuery, useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';

import { t } from '@/lib/i18n';
import { MessageQueryKeys, bookmarkMessage, deleteMessageBookmark, getMessageBookmarkIds, getMessageBookmarks } from '@/lib/messages';

import { notifyBookmark } from './notify';

export const BOOKMARKS_STALE_TIME_MS = 30000;
export const BOOKMARK_IDS_STALE_TIME_MS = 60000;

export interface BookmarkIds {
  messageIds: string[];
}

/** The user's bookmarks in a scope ("all" when none), page by page. */
export function useMessageBookmarks(scope?: string, options: { enabled?: boolean; limit?: number } = {}) {
  return useInfiniteQuery({
    queryKey: MessageQueryKeys.bookmarksList(scope),
    queryFn: ({ pageParam }) => getMessageBookmarks({ scope, cursor: pageParam, limit: options.limit }),
    initialPageParam: null as string | null,
    getNextPageParam: (page) => (page.hasMore || page.nextCursor ? page.nextCursor || undefined : undefined),
    staleTime: BOOKMARKS_STALE_TIME_MS,
    enabled: options.enabled ?? true,
  });
}

/** The ids of a room's bookmarked messages; only asked for rooms the user is a confirmed member of. */
export function useMessageBookmarkIds(roomId: string | undefined, options: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: MessageQueryKeys.roomBookmarkIds(roomId ?? ''),
    queryFn: () => getMessageBookmarkIds(roomId ?? ''),
    staleTime: BOOKMARK_IDS_STALE_TIME_MS,
    enabled: !!roomId && (options.enabled ?? true),
  });
}

interface Kept {
  roomId: string;
  previous: BookmarkIds | undefined;
}

async function rewriteIds(client: QueryClient, roomId: string, change: (ids: string[]) => string[]): Promise<Kept> {
  const key = MessageQueryKeys.roomBookmarkIds(roomId);
  await client.cancelQueries({ queryKey: key, exact: true });
  const previous = client.getQueryData<BookmarkIds>(key);
  client.setQueryData<BookmarkIds>(key, { messageIds: change(previous?.messageIds ?? []) });
  return { roomId, previous };
}

function restore(client: QueryClient, kept: Kept | undefined): void {
  if (!kept) return;
  client.setQueryData<BookmarkIds | undefined>(MessageQueryKeys.roomBookmarkIds(kept.roomId), kept.previous);
}

/** Bookmarks a message of the room; the id shows as bookmarked at once and is taken back when the service refuses. */
export function useBookmarkMessage(roomId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (messageId: string) => bookmarkMessage(roomId, messageId),
    onMutate: (messageId) => rewriteIds(client, roomId, (ids) => (ids.includes(messageId) ? ids : [...ids, messageId])),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: MessageQueryKeys.bookmarks() });
      notifyBookmark({ type: 'success', title: t('bookmarks.bookmarked', 'Message bookmarked') });
    },
    onError: (_error, _messageId, kept) => {
      restore(client, kept);
      notifyBookmark({ type: 'error', title: t('bookmarks.bookmarkFailed', 'Failed to bookmark message') });
    },
  });
}

export interface DeleteBookmarkVariables {
  roomId: string;
  messageId: string;
}

/** Removes a bookmark; optimistic like bookmarking. */
export function useDeleteMessageBookmark() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ roomId, messageId }: DeleteBookmarkVariables) => deleteMessageBookmark(roomId, messageId),
    onMutate: ({ roomId, messageId }) => rewriteIds(client, roomId, (ids) => ids.filter((id) => id !== messageId)),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: MessageQueryKeys.bookmarks() });
      notifyBookmark({ type: 'success', title: t('bookmarks.removed', 'Bookmark removed') });
    },
    onError: (_error, _variables, kept) => {
      restore(client, kept);
      notifyBookmark({ type: 'error', title: t('bookmarks.removeFailed', 'Failed to remove bookmark') });
    },
  });
}
