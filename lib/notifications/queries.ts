import { useInfiniteQuery, useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';

import {
  deleteAllReadNotifications,
  deleteNotification,
  getNotifications,
  getUnreadCount,
  markAllNotificationsAsRead,
  markNotificationAsRead,
  markNotificationAsUnread,
} from './api';
import {
  cancelNotificationLists,
  getNotificationLists,
  invalidateAllNotifications,
  markAllNotificationsReadInLists,
  markNotificationReadInLists,
  markNotificationUnreadInLists,
  restoreNotificationLists,
} from './cache';
import { NotificationQueryKeys } from './keys';
import { NOTIFICATION_READ_STATE_MUTATION_KEY, notificationReadStateScopeId, notificationRefresher } from './readState';
import { ENotificationType, type Notification, type NotificationListFilter } from './types';
import {
  cancelUnreadCount,
  clearAllUnreadCounts,
  clearChannelNotificationsFromUnreadCounts,
  getUnreadCountRecord,
  restoreUnreadCountRecord,
  updateUnreadCountRecord,
  type UnreadCountRecord,
} from './unreadCounts';

export const NOTIFICATIONS_STALE_TIME_MS = 30000;
export const UNREAD_COUNT_STALE_TIME_MS = 300000;

/** A list of notifications page by page; the first page has no cursor, the last a null `nextCursor`. */
export function useNotificationsInfinite(filter: NotificationListFilter, options: { enabled?: boolean } = {}) {
  return useInfiniteQuery({
    queryKey: NotificationQueryKeys.list(filter),
    queryFn: ({ pageParam, signal }) => getNotifications({ ...filter, cursor: pageParam }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (page) => page.nextCursor || undefined,
    staleTime: NOTIFICATIONS_STALE_TIME_MS,
    enabled: options.enabled ?? true,
  });
}

/** The unread count record; never retried on its own (the read-state coordinator reconciles it). */
export function useUnreadCount(options: { enabled?: boolean } = {}) {
  return useQuery<UnreadCountRecord>({
    queryKey: NotificationQueryKeys.unreadCount,
    queryFn: ({ signal }) => getUnreadCount(signal),
    retry: false,
    staleTime: UNREAD_COUNT_STALE_TIME_MS,
    refetchOnWindowFocus: false,
    enabled: options.enabled ?? true,
  });
}

export interface UnreadCountsByCategory {
  home: boolean;
  threads: boolean;
  channels: boolean;
  dms: boolean;
  /** The per-room message counts are partial. */
  isIncomplete: boolean;
}

const positive = (value: unknown) => typeof value === 'number' && value > 0;

export function unreadCountsByCategory(record: UnreadCountRecord | undefined): UnreadCountsByCategory {
  const threads = positive(record?.unreadThreadsMentionCount) || positive(record?.unreadThreadsMsgCount);
  const channels = positive(record?.unreadChannelsMentionCount) || positive(record?.unreadChannelsMsgCount);
  const dms = positive(record?.unreadDmMsgCount);
  return { home: threads || channels || dms, threads, channels, dms, isIncomplete: record?.msgCountsComplete === false };
}

/** The tab dots of home, threads, channels and direct messages. */
export function useUnreadCountsByCategory(): UnreadCountsByCategory {
  return unreadCountsByCategory(useUnreadCount().data);
}

const isRoomMention = (notification: Notification | undefined) =>
  !notification || (notification.type === ENotificationType.Mention && notification.entityType === 'channel');

// Marks of one notification, read or unread, run one after another; the lists' fetches in flight are cancelled first
// so that none of them overwrites the mark.
const readStateMutation = <T>(queryClient: QueryClient, id: string, mark: (id: string) => Promise<T>) => ({
  mutationKey: NOTIFICATION_READ_STATE_MUTATION_KEY,
  scope: { id: notificationReadStateScopeId(id) },
  mutationFn: async () => {
    await cancelNotificationLists(queryClient);
    return mark(id);
  },
});

// After a mark has settled, the unread count and the lists are fetched again.
const refreshAfterReadState = (queryClient: QueryClient) => {
  const refresher = notificationRefresher(queryClient);
  refresher.scheduleUnreadCountReconcile();
  refresher.scheduleNotificationListRefresh();
  return refresher;
};

/**
 * Marks one notification read. Marks of one notification run one after another; the lists change only once the
 * service has answered.
 */
export function useMarkNotificationAsRead(id: string, notification?: Notification) {
  const queryClient = useQueryClient();
  return useMutation({
    ...readStateMutation(queryClient, id, markNotificationAsRead),
    onSuccess: (reply) => markNotificationReadInLists(queryClient, reply?.notificationId || id),
    onSettled: () => {
      const refresher = refreshAfterReadState(queryClient);
      if (isRoomMention(notification)) refresher.scheduleUnreadRoomListRefresh();
    },
  });
}

/** Marks one notification unread again, after the service has answered. */
export function useMarkNotificationAsUnread(id: string) {
  const queryClient = useQueryClient();
  return useMutation({
    ...readStateMutation(queryClient, id, markNotificationAsUnread),
    onSuccess: (reply) => {
      markNotificationUnreadInLists(queryClient, reply?.notificationId || id, typeof reply?.unreadCount === 'number' ? reply.unreadCount : undefined);
      notificationRefresher(queryClient).scheduleUnreadRoomListRefresh();
    },
    onSettled: () => {
      refreshAfterReadState(queryClient);
    },
  });
}

/** "Mark all as read": counts and lists show it at once and are put back when the service refuses. */
export function useMarkAllNotificationsAsRead() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: NOTIFICATION_READ_STATE_MUTATION_KEY,
    mutationFn: () => markAllNotificationsAsRead(),
    onMutate: async () => {
      await Promise.all([cancelUnreadCount(queryClient), cancelNotificationLists(queryClient)]);
      const kept = { count: getUnreadCountRecord(queryClient), lists: getNotificationLists(queryClient) };
      updateUnreadCountRecord(queryClient, clearAllUnreadCounts);
      markAllNotificationsReadInLists(queryClient);
      return kept;
    },
    onError: (_error, _variables, kept) => {
      if (!kept) return;
      restoreUnreadCountRecord(queryClient, kept.count);
      restoreNotificationLists(queryClient, kept.lists);
    },
    onSettled: () => {
      const refresher = notificationRefresher(queryClient);
      refresher.scheduleNotificationListRefresh();
      refresher.scheduleUnreadCountReconcile();
      refresher.scheduleUnreadRoomListRefresh();
    },
  });
}

/**
 * One room's notifications read. The room leaves the unread count at once (put back on failure) and the unread
 * room lists before and after the request.
 */
export function useMarkChannelNotificationsAsRead(roomId: string | undefined, roomType: string | null | undefined) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: NOTIFICATION_READ_STATE_MUTATION_KEY,
    mutationFn: () => markAllNotificationsAsRead(roomId),
    onMutate: async () => {
      if (!roomId) return { kept: undefined };
      await cancelUnreadCount(queryClient);
      const kept = updateUnreadCountRecord(queryClient, (record) => clearChannelNotificationsFromUnreadCounts(record, roomId, roomType));
      void notificationRefresher(queryClient).dropRoomFromUnreadLists(roomId, 'mentions_or_messages');
      return { kept };
    },
    onSuccess: () => {
      if (roomId) void notificationRefresher(queryClient).dropRoomFromUnreadLists(roomId, 'mentions_or_messages');
    },
    onError: (_error, _variables, context) => {
      restoreUnreadCountRecord(queryClient, context?.kept);
      notificationRefresher(queryClient).scheduleUnreadRoomListRefresh();
    },
    onSettled: () => {
      const refresher = notificationRefresher(queryClient);
      refresher.scheduleNotificationListRefresh();
      refresher.scheduleUnreadCountReconcile(roomId);
    },
  });
}

export function useDeleteNotification() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => deleteNotification(id),
    onSuccess: () => invalidateAllNotifications(queryClient),
  });
}

export function useDeleteAllReadNotifications() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (workspaceId?: string) => deleteAllReadNotifications(workspaceId),
    onSuccess: () => invalidateAllNotifications(queryClient),
  });
}
