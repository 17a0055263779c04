import { keysToCamelCase } from '@/lib/api';
import { getSSEValue, type StreamHandlers } from '@/lib/notifications-stream';
import type { RefresherOf } from '@/lib/read-state';

import { cancelNotificationQueries } from './cache';
import { getDesktopNotificationContext, type StreamNotification } from './desktop';

export const NOTIFICATION_NEW = { type: 'notification:new', legacyType: 'new_notification' } as const;

/** New notifications refresh the lists and counts and, inside the shell, reach the desktop. */
export function notificationStreamHandlers(refresherOf: RefresherOf): StreamHandlers {
  return {
    events: [
      {
        ...NOTIFICATION_NEW,
        handle: (data, context) => {
          const refresher = refresherOf(context.queryClient);
          const raw = getSSEValue(data, 'notification', 'notification');
          const notification = keysToCamelCase<StreamNotification | undefined>(raw);
          if (!notification || typeof notification !== 'object' || !notification.id) return;
          refresher.scheduleNotificationsRefresh();
          if (notification.type === 'MENTION' && notification.entityType === 'channel') refresher.scheduleUnreadRoomListRefresh();
          const desktop = getDesktopNotificationContext();
          if (desktop) {
            const accountId = desktop.accountId;
            desktop.notify(notification, accountId, () => desktop.isAccountCurrent(accountId) && context.isCurrentConnection());
          }
        },
      },
    ],
    resync: (context) => ({
      cancelled: cancelNotificationQueries(context.queryClient),
      refresh: () => refresherOf(context.queryClient).scheduleNotificationsRefresh(),
    }),
  };
}
