import { useMutation, useQueryClient } from '@tanstack/react-query';

import { showErrorToast } from '@/components/kit';
import { apiFetch, versionedPath } from '@/lib/api';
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
import { invalidateRoomLists } from '@/lib/rooms';

const MARK_ALL_READ_PATH = versionedPath('/api/notifications/mark_all_read');

/** "Mark all as read": every counter goes to 0 at once, and comes back if the service refuses. */
export function useMarkAllAsRead(workspaceId: string | undefined) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => apiFetch(MARK_ALL_READ_PATH, { method: 'PATCH' }),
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
