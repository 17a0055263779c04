import { apiFetch, versionedPath, withQuery } from '@/lib/api';

import type { UnreadCountRecord } from './unreadCounts';
import type { EDevicePlatform, NotificationListFilter, NotificationsPage } from './types';

// The notifications HTTP API.

export const NOTIFICATIONS_PATH = versionedPath('/api/notifications');

const one = (id: string) => `${NOTIFICATIONS_PATH}/${encodeURIComponent(id)}`;

export function getNotifications(filter: NotificationListFilter & { cursor?: string | null }, signal?: AbortSignal): Promise<NotificationsPage> {
  return apiFetch<NotificationsPage>(
    withQuery(NOTIFICATIONS_PATH, {
      types: filter.types && filter.types.length > 0 ? [...filter.types] : undefined,
      is_read: filter.isRead,
      cursor: filter.cursor || undefined,
    }),
    { signal },
  );
}

export function getUnreadCount(signal?: AbortSignal): Promise<UnreadCountRecord> {
  return apiFetch<UnreadCountRecord>(`${NOTIFICATIONS_PATH}/unread_count`, { signal });
}

export function markNotificationAsRead(id: string): Promise<{ notificationId: string }> {
  return apiFetch<{ notificationId: string }>(`${one(id)}/read`, { method: 'PATCH' });
}

export function markNotificationAsUnread(id: string): Promise<{ notificationId: string; unreadCount?: number }> {
  return apiFetch<{ notificationId: string; unreadCount?: number }>(`${one(id)}/unread`, { method: 'PATCH' });
}

/** Every notification read, or one room's with `channelId`. */
export async function markAllNotificationsAsRead(channelId?: string): Promise<void> {
  await apiFetch(withQuery(`${NOTIFICATIONS_PATH}/mark_all_read`, { channel_id: channelId || undefined }), { method: 'PATCH' });
}

export async function deleteNotification(id: string): Promise<void> {
  await apiFetch(one(id), { method: 'DELETE' });
}

export async function deleteAllReadNotifications(workspaceId?: string): Promise<void> {
  await apiFetch(withQuery(`${NOTIFICATIONS_PATH}/delete_all`, { workspace_id: workspaceId || undefined }), { method: 'DELETE' });
}

// Push tokens are sent also on a poor connection: a lost registration is worse than a slow one.
export async function upsertPushToken(pushToken: string, devicePlatform: EDevicePlatform): Promise<void> {
  await apiFetch(`${NOTIFICATIONS_PATH}/push/token`, { method: 'PUT', body: { pushToken, devicePlatform }, sendWhenPoor: true });
}

export async function deletePushToken(pushToken: string): Promise<void> {
  await apiFetch(`${NOTIFICATIONS_PATH}/push/token`, { method: 'DELETE', body: { pushToken }, sendWhenPoor: true });
}
