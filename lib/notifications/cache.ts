import type { QueryClient } from '@tanstack/react-query';

import { NotificationQueryKeys } from './keys';

// The notifications' cached queries: the lists and the unread count.

export function invalidateNotificationLists(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.lists });
}

/** The unread count is fetched again even where nothing shows it: other counts are reconciled against it. */
export function invalidateUnreadCount(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.unreadCount, refetchType: 'all' });
}

/** Stops, without a trace, every notification fetch the refetch after a gap replaces. */
export function cancelNotificationQueries(queryClient: QueryClient): Promise<void> {
  return queryClient.cancelQueries({ queryKey: NotificationQueryKeys.all }, { silent: true });
}
