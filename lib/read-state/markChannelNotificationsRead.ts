import type { QueryClient } from '@tanstack/react-query';

import {
  cancelUnreadCount,
  clearChannelNotificationsFromUnreadCounts,
  markAllNotificationsAsRead,
  restoreUnreadCountRecord,
  updateUnreadCountRecord,
} from '@/lib/notifications';

import {
  dropClearedRoomFromUnreadLists,
  scheduleNotificationListRefresh,
  scheduleUnreadChannelListRefresh,
  scheduleUnreadCountReconcile,
} from './coordinator';

export { markAllNotificationsAsRead };

// One room's notifications read: the unread count drops the room at once (put back on failure), and the room
// leaves the unread lists before and after the request.
export async function markChannelNotificationsAsRead(queryClient: QueryClient, roomId: string, roomType: string | null | undefined): Promise<void> {
  await cancelUnreadCount(queryClient);
  const kept = updateUnreadCountRecord(queryClient, (record) => clearChannelNotificationsFromUnreadCounts(record, roomId, roomType));
  void dropClearedRoomFromUnreadLists(queryClient, roomId);
  try {
    await markAllNotificationsAsRead(roomId);
    void dropClearedRoomFromUnreadLists(queryClient, roomId);
  } catch (error) {
    restoreUnreadCountRecord(queryClient, kept);
    scheduleUnreadChannelListRefresh(queryClient);
    throw error;
  } finally {
    scheduleNotificationListRefresh(queryClient);
    scheduleUnreadCountReconcile(queryClient, roomId);
  }
}
