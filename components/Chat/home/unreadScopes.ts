import { useQuery } from '@tanstack/react-query';

import { apiFetch, versionedPath } from '@/lib/api';
import { NotificationQueryKeys, type UnreadCountRecord } from '@/lib/notifications';

import type { HomeScope } from './homeConfig';

const UNREAD_COUNT_PATH = versionedPath('/api/notifications/unread_count');

/** The unread count record the read-state code keeps up to date; the home list reads it for its scope dots. */
export function useUnreadCountRecord(): UnreadCountRecord | undefined {
  return useQuery<UnreadCountRecord>({
    queryKey: NotificationQueryKeys.unreadCount,
    queryFn: ({ signal }) => apiFetch<UnreadCountRecord>(UNREAD_COUNT_PATH, { signal }),
    staleTime: 30000,
    // The count is reconciled by the read-state coordinator, never retried on its own.
    retry: false,
  }).data;
}

const num = (value: unknown) => (typeof value === 'number' && value > 0 ? value : 0);

export function scopeHasUnread(record: UnreadCountRecord | undefined, scope: HomeScope): boolean {
  if (!record) return false;
  switch (scope) {
    case 'threads':
      return num(record.unreadThreadsMsgCount) + num(record.unreadThreadsMentionCount) > 0;
    case 'channels':
      return num(record.unreadChannelsMsgCount) + num(record.unreadChannelsMentionCount) > 0;
    case 'dms':
      return num(record.unreadDmMsgCount) > 0;
    default:
      return num(record.unreadCountGlobal) + num(record.unreadThreadsMsgCount) + num(record.unreadChannelsMsgCount) + num(record.unreadDmMsgCount) > 0;
  }
}

export const unreadCountsIncomplete = (record: UnreadCountRecord | undefined) => record?.msgCountsComplete === false;
