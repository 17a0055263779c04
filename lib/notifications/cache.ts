import type { InfiniteData, QueryClient, QueryKey } from '@tanstack/react-query';

import { isUnreadOnlyListKey, NotificationQueryKeys } from './keys';
import { isGroupedNotification, type Notification, type NotificationsPage } from './types';

// The notifications' cached queries: the paged lists and the unread count.

export type NotificationListData = InfiniteData<NotificationsPage, string | null>;

export function invalidateNotificationLists(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.lists });
}

/** The unread count is fetched again even where nothing shows it: other counts are reconciled against it. */
export function invalidateUnreadCount(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.unreadCount, refetchType: 'all' });
}

/** Every query under the notifications key, after a delete. */
export function invalidateAllNotifications(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.all });
}

/** Stops, without a trace, every notification fetch the refetch after a gap replaces. */
export function cancelNotificationQueries(queryClient: QueryClient): Promise<void> {
  return queryClient.cancelQueries({ queryKey: NotificationQueryKeys.all }, { silent: true });
}

export function cancelNotificationLists(queryClient: QueryClient): Promise<void> {
  return queryClient.cancelQueries({ queryKey: NotificationQueryKeys.lists });
}

export type KeptNotificationLists = [QueryKey, NotificationListData | undefined][];

export function getNotificationLists(queryClient: QueryClient): KeptNotificationLists {
  return queryClient.getQueriesData<NotificationListData>({ queryKey: NotificationQueryKeys.lists });
}

export function restoreNotificationLists(queryClient: QueryClient, kept: KeptNotificationLists): void {
  for (const [key, data] of kept) queryClient.setQueryData(key, data);
}

type RowChange = (row: Notification, unreadOnly: boolean) => Notification | null;

/** Rewrites every row of every cached list; a change answering null drops the row. */
function rewriteLists(queryClient: QueryClient, change: RowChange): void {
  for (const [key, data] of getNotificationLists(queryClient)) {
    if (!data?.pages) continue;
    const unreadOnly = isUnreadOnlyListKey(key);
    let changed = false;
    const pages = data.pages.map((page) => {
      const rows: Notification[] = [];
      for (const row of page.notifications ?? []) {
        const next = change(row, unreadOnly);
        if (next !== row) changed = true;
        if (next) rows.push(next);
      }
      return { ...page, notifications: rows };
    });
    if (changed) queryClient.setQueryData<NotificationListData>(key, { ...data, pages });
  }
}

function asRead(row: Notification): Notification {
  const next: Notification = { ...row, isRead: true, readAt: null };
  if (isGroupedNotification(row.type)) next.meta = { ...row.meta, unreadCount: 0 };
  return next;
}

/** A read row leaves the unread-only lists and shows read in the others. */
export function markNotificationReadInLists(queryClient: QueryClient, notificationId: string): void {
  rewriteLists(queryClient, (row, unreadOnly) => (row.id !== notificationId ? row : unreadOnly ? null : asRead(row)));
}

/** A row marked unread again; it is never inserted into an unread-only list that no longer holds it. */
export function markNotificationUnreadInLists(queryClient: QueryClient, notificationId: string, unreadCount?: number): void {
  rewriteLists(queryClient, (row) => {
    if (row.id !== notificationId) return row;
    const next: Notification = { ...row, isRead: false, readAt: null };
    if (isGroupedNotification(row.type) && typeof unreadCount === 'number') next.meta = { ...row.meta, unreadCount };
    return next;
  });
}

/** Every row read: the unread-only lists become empty. */
export function markAllNotificationsReadInLists(queryClient: QueryClient): void {
  rewriteLists(queryClient, (row, unreadOnly) => (unreadOnly ? null : row.isRead && row.readAt === null ? row : asRead(row)));
}
