import type { Query, QueryClient } from '@tanstack/react-query';

import { NotificationQueryKeys, RoomQueryKeys, UNREAD_FILTER } from './queryKeys';

// The refreshes this stream asks for. Read-state consistency belongs to one coordinator that waits for pending
// read-state writes; until it is installed, each refresh is a plain invalidation of the affected queries.

export type UnreadDropRule = 'mentions' | 'mentions_or_messages';

export interface ReadStateRefresher {
  scheduleNotificationsRefresh(): void;
  scheduleNotificationListRefresh(): void;
  scheduleUnreadCountReconcile(): void;
  scheduleUnreadRoomListRefresh(): void;
  /** One room's metadata, or every room's without an id. */
  scheduleRoomMetaRefresh(roomId?: string): void;
  scheduleRepliesLayoutRefresh(): void;
  /** Drops a read room from the unread lists unless the unread counts still show it unread. */
  dropRoomFromUnreadLists(roomId: string, rule: UnreadDropRule): Promise<void>;
}

export function isUnreadListKey(key: readonly unknown[]): boolean {
  return key[0] === 'room' && key[1] === 'channelList' && key.length === 5 && key[4] === UNREAD_FILTER;
}

export function isRoomMetaKey(key: readonly unknown[], roomId?: string): boolean {
  return key[0] === 'room' && key[1] === 'room' && key[3] === 'meta' && (roomId === undefined || key[2] === roomId);
}

export function createInvalidatingRefresher(queryClient: QueryClient): ReadStateRefresher {
  const byKey = (predicate: (key: readonly unknown[]) => boolean) => ({ predicate: (q: Query) => predicate(q.queryKey) });
  const unreadLists = () => void queryClient.invalidateQueries(byKey(isUnreadListKey));
  const notificationList = () => void queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.lists });
  const unreadCount = () => void queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.unreadCount, refetchType: 'all' });
  return {
    scheduleNotificationsRefresh: () => {
      notificationList();
      unreadCount();
    },
    scheduleNotificationListRefresh: notificationList,
    scheduleUnreadCountReconcile: unreadCount,
    scheduleUnreadRoomListRefresh: unreadLists,
    scheduleRoomMetaRefresh: (roomId) => void queryClient.invalidateQueries(byKey((key) => isRoomMetaKey(key, roomId))),
    scheduleRepliesLayoutRefresh: () => void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.repliesLayout }),
    // Without the unread counts no drop can be decided: the lists are fetched again instead.
    dropRoomFromUnreadLists: async () => unreadLists(),
  };
}

let installed: ReadStateRefresher | undefined;

export function setReadStateRefresher(refresher: ReadStateRefresher | undefined): void {
  installed = refresher;
}

export function getReadStateRefresher(queryClient: QueryClient): ReadStateRefresher {
  return installed ?? createInvalidatingRefresher(queryClient);
}
