import { getSSEValue, type StreamHandlers } from '@/lib/notifications-stream';
import { isDirectMessage } from '@/lib/rooms';

import type { RefresherOf } from './refresher';

export const READ_STATE_CHANGED = { type: 'read_state:changed', legacyType: 'read_state_changed' } as const;

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** A read or unread mark on a room, thread, notification or everything: the lists and counts it touches refresh. */
export function readStateStreamHandlers(refresherOf: RefresherOf): StreamHandlers {
  return {
    events: [
      {
        ...READ_STATE_CHANGED,
        handle: (data, context) => {
          const refresher = refresherOf(context.queryClient);
          const scope = text(getSSEValue(data, 'scope'));
          if (!scope) return;
          const roomId = text(getSSEValue(data, 'channel_id', 'channelId'));
          const isRead = getSSEValue(data, 'is_read', 'isRead') === true;

          let drop: Promise<void> | undefined;
          if (!isRead) refresher.scheduleUnreadRoomListRefresh();
          else if (scope === 'channel' && roomId) drop = refresher.dropRoomFromUnreadLists(roomId, 'mentions');
          else if (scope === 'mark_all' && roomId) drop = refresher.dropRoomFromUnreadLists(roomId, 'mentions_or_messages');
          else if (scope === 'notification' || scope === 'mark_all') refresher.scheduleUnreadRoomListRefresh();

          if (scope === 'channel' && roomId) {
            refresher.scheduleRoomMetaRefresh(roomId);
            if (isDirectMessage(context.queryClient, context.getActiveWorkspaceId(), roomId)) refresher.scheduleNotificationListRefresh();
          } else if (scope === 'thread') {
            refresher.scheduleRepliesLayoutRefresh();
            refresher.scheduleNotificationListRefresh();
          } else if (scope === 'notification' || scope === 'mark_all') {
            refresher.scheduleNotificationListRefresh();
          }

          if (drop) void drop.then(() => refresher.scheduleUnreadCountReconcile(), () => refresher.scheduleUnreadCountReconcile());
          else refresher.scheduleUnreadCountReconcile();
        },
      },
    ],
  };
}
