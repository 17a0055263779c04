import { useMutation, useQueryClient } from '@tanstack/react-query';

import { showErrorToast } from '@/components/kit';
import { t } from '@/lib/i18n';
import {
  cancelUnreadCount,
  clearAllUnreadCounts,
  getUnreadCountRecord,
  invalidateNotificationLists,
  invalidateUnreadCount,
  restoreUnreadCountRecord,
  updateUnreadCountRecord,
} from '@/lib/notifications';
import { markAllNotificationsAsRead } from '@/lib/read-state';
import { invalidateRoomLists } from '@/lib/rooms';

/** "Mark all as read": every counter goes to 0 at once, and comes back if the service refuses. */
export function useMarkAllAsRead(workspaceId: string | undefined) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => markAllNotificationsAsRead(),
    onMutate: async () => {
      await cancelUnreadCount(queryClient);
      const kept = getUnreadCountRecord(queryClient);
      updateUnreadCountRecord(queryClient, clearAllUnreadCounts);
      return { kept };
    },
    onError: (error, _vars, context) => {
      restoreUnreadCountRecord(queryClient, context?.kept);
      showErrorToast(error instanceof Error ? error.message : t('home.actions.failed', 'Something went wrong'));
    },
    onSettled: () => {
      invalidateNotificationLists(queryClient);
      invalidateUnreadCount(queryClient);
      if (workspaceId) invalidateRoomLists(queryClient, workspaceId);
    },
  });
}
