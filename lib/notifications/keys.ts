import type { NotificationListFilter } from './types';

// The notifications API's query keys.

export const NotificationQueryKeys = {
  all: ['notifications'] as const,
  lists: ['notifications', 'list'] as const,
  list: (filter: NotificationListFilter) => ['notifications', 'list', { types: filter.types, isRead: filter.isRead }] as const,
  unreadCount: ['notifications', 'unread-count'] as const,
};

/** A list key whose filter has `isRead` false holds unread rows only. */
export function isUnreadOnlyListKey(queryKey: readonly unknown[]): boolean {
  const filter = queryKey[2];
  return !!filter && typeof filter === 'object' && (filter as NotificationListFilter).isRead === false;
}
