import type { QueryClient } from '@tanstack/react-query';

import { invalidateNotificationLists, invalidateUnreadCount } from '@/lib/notifications';
import { invalidateRepliesLayout, invalidateRoomMeta, invalidateUnreadLists } from '@/lib/rooms';

import { readStateCoordinator } from './coordinator';

// The refreshes read-state news asks for. Read-state consistency belongs to one coordinator per query cache that
// waits for pending read-state writes; a refresher installed here (tests) takes its place.

export type UnreadDropRule = 'mentions' | 'mentions_or_messages';

export interface ReadStateRefresher {
  scheduleNotificationsRefresh(): void;
  scheduleNotificationListRefresh(): void;
  scheduleUnreadCountReconcile(roomId?: string): void;
  scheduleUnreadRoomListRefresh(): void;
  /** One room's metadata, or every room's without an id. */
  scheduleRoomMetaRefresh(roomId?: string): void;
  scheduleRepliesLayoutRefresh(): void;
  /** Drops a read room from the unread lists unless the unread counts still show it unread. */
  dropRoomFromUnreadLists(roomId: string, rule: UnreadDropRule): Promise<void>;
}

/** How a domain's stream handlers reach the refresher: looked up per event, so an installed one takes over. */
export type RefresherOf = (queryClient: QueryClient) => ReadStateRefresher;

export function createInvalidatingRefresher(queryClient: QueryClient): ReadStateRefresher {
  const unreadLists = () => invalidateUnreadLists(queryClient);
  const notificationList = () => invalidateNotificationLists(queryClient);
  const unreadCount = () => invalidateUnreadCount(queryClient);
  return {
    scheduleNotificationsRefresh: () => {
      notificationList();
      unreadCount();
    },
    scheduleNotificationListRefresh: notificationList,
    scheduleUnreadCountReconcile: unreadCount,
    scheduleUnreadRoomListRefresh: unreadLists,
    scheduleRoomMetaRefresh: (roomId) => invalidateRoomMeta(queryClient, roomId),
    scheduleRepliesLayoutRefresh: () => invalidateRepliesLayout(queryClient),
    // Without the unread counts no drop can be decided: the lists are fetched again instead.
    dropRoomFromUnreadLists: async () => unreadLists(),
  };
}

let installed: ReadStateRefresher | undefined;

export function setReadStateRefresher(refresher: ReadStateRefresher | undefined): void {
  installed = refresher;
}

export function getReadStateRefresher(queryClient: QueryClient): ReadStateRefresher {
  return installed ?? readStateCoordinator(queryClient);
}
