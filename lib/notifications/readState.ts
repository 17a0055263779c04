import type { QueryClient } from '@tanstack/react-query';

import type { ReadStateRefresher, UnreadDropRule } from '@/lib/read-state';

import { invalidateNotificationLists, invalidateUnreadCount } from './cache';

// The read-state coordinator sits above this module (it reads the unread counts kept here), so it installs itself
// as the refresher of the hooks below. Until it does, refreshes are plain invalidations.

/** The key every read-state write runs under; the coordinator waits while one runs. */
export const NOTIFICATION_READ_STATE_MUTATION_KEY = ['readState'] as const;

export function notificationReadStateScopeId(notificationId: string): string {
  return `notification-read-state-${notificationId}`;
}

type RefresherSource = (queryClient: QueryClient) => ReadStateRefresher;

let source: RefresherSource | undefined;

export function setNotificationReadStateRefresher(next: RefresherSource | undefined): void {
  source = next;
}

function fallback(queryClient: QueryClient): ReadStateRefresher {
  const lists = () => invalidateNotificationLists(queryClient);
  const count = () => invalidateUnreadCount(queryClient);
  const unreadRooms = () => void queryClient.invalidateQueries({ queryKey: ['room', 'channelList'] });
  return {
    scheduleNotificationsRefresh: () => {
      lists();
      count();
    },
    scheduleNotificationListRefresh: lists,
    scheduleUnreadCountReconcile: count,
    scheduleUnreadRoomListRefresh: unreadRooms,
    scheduleRoomMetaRefresh: () => undefined,
    scheduleRepliesLayoutRefresh: () => undefined,
    dropRoomFromUnreadLists: async (_roomId: string, _rule: UnreadDropRule) => unreadRooms(),
  };
}

export function notificationRefresher(queryClient: QueryClient): ReadStateRefresher {
  return source?.(queryClient) ?? fallback(queryClient);
}
