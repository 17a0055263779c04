import type { QueryClient } from '@tanstack/react-query';

import { NotificationQueryKeys } from './keys';

// The unread count record (cached under the unread-count key) and its updaters. Counters never go below 0.

export interface UnreadCountRecord {
  unreadCountGlobal?: number;
  unreadByChannel?: Record<string, number>;
  unreadMsgCountByChannel?: Record<string, number>;
  unreadMentionCountByChannel?: Record<string, number>;
  unreadDmMsgCount?: number;
  unreadChannelsMsgCount?: number;
  unreadThreadsMsgCount?: number;
  unreadChannelsMentionCount?: number;
  unreadThreadsMentionCount?: number;
  /** False when the per-room message counts are partial. */
  msgCountsComplete?: boolean;
  [key: string]: unknown;
}

export type UnreadBucket = 'dm' | 'channels' | 'threads';

const BUCKETS: Record<string, UnreadBucket> = { DM: 'dm', CHANNEL: 'channels', THREAD: 'threads' };

export function unreadBucketForChannelType(type: string | null | undefined): UnreadBucket | undefined {
  return type && Object.prototype.hasOwnProperty.call(BUCKETS, type) ? BUCKETS[type] : undefined;
}

const MESSAGE_COUNTER: Record<UnreadBucket, 'unreadDmMsgCount' | 'unreadChannelsMsgCount' | 'unreadThreadsMsgCount'> = {
  dm: 'unreadDmMsgCount',
  channels: 'unreadChannelsMsgCount',
  threads: 'unreadThreadsMsgCount',
};

function num(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function without(map: Record<string, number> | undefined, roomId: string): [Record<string, number> | undefined, number] {
  if (!map || !Object.prototype.hasOwnProperty.call(map, roomId)) return [map, 0];
  const { [roomId]: removed, ...rest } = map;
  return [rest, num(removed)];
}

function subtract(record: UnreadCountRecord, key: keyof UnreadCountRecord, amount: number): void {
  if (amount === 0 || record[key] === undefined) return;
  (record as Record<string, unknown>)[key as string] = Math.max(0, num(record[key]) - amount);
}

/** The room's unread messages leave the record; a direct message's unread entry leaves the global count too. */
export function clearChannelFromUnreadCounts(record: UnreadCountRecord, roomId: string, roomType: string | null | undefined): UnreadCountRecord {
  const bucket = unreadBucketForChannelType(roomType);
  const next: UnreadCountRecord = { ...record };
  const [messages, removed] = without(record.unreadMsgCountByChannel, roomId);
  next.unreadMsgCountByChannel = messages;
  if (bucket) subtract(next, MESSAGE_COUNTER[bucket], removed);
  if (bucket === 'dm') {
    const [byChannel, unread] = without(record.unreadByChannel, roomId);
    next.unreadByChannel = byChannel;
    subtract(next, 'unreadCountGlobal', unread);
  }
  return next;
}

/** The room's notifications and mentions leave the record. */
export function clearChannelNotificationsFromUnreadCounts(
  record: UnreadCountRecord,
  roomId: string,
  roomType: string | null | undefined,
): UnreadCountRecord {
  const bucket = unreadBucketForChannelType(roomType);
  const next: UnreadCountRecord = { ...record };
  const [byChannel, unread] = without(record.unreadByChannel, roomId);
  const [mentions, mentioned] = without(record.unreadMentionCountByChannel, roomId);
  next.unreadByChannel = byChannel;
  next.unreadMentionCountByChannel = mentions;
  subtract(next, 'unreadCountGlobal', unread);
  if (bucket === 'channels') subtract(next, 'unreadChannelsMentionCount', mentioned);
  if (bucket === 'threads') subtract(next, 'unreadThreadsMentionCount', mentioned);
  return next;
}

export function clearAllUnreadCounts(record: UnreadCountRecord): UnreadCountRecord {
  return {
    ...record,
    unreadCountGlobal: 0,
    unreadByChannel: {},
    unreadMsgCountByChannel: {},
    unreadMentionCountByChannel: {},
    unreadDmMsgCount: 0,
    unreadChannelsMsgCount: 0,
    unreadThreadsMsgCount: 0,
    unreadChannelsMentionCount: 0,
    unreadThreadsMentionCount: 0,
  };
}

export function roomHasUnreadMentions(record: UnreadCountRecord, roomId: string): boolean {
  return num(record.unreadMentionCountByChannel?.[roomId]) > 0;
}

export function roomHasUnreadMessages(record: UnreadCountRecord, roomId: string): boolean {
  return num(record.unreadMsgCountByChannel?.[roomId]) > 0;
}

// ---- the cached record

export function getUnreadCountRecord(queryClient: QueryClient): UnreadCountRecord | undefined {
  return queryClient.getQueryData<UnreadCountRecord>(NotificationQueryKeys.unreadCount);
}

/** Applies an update to the cached record (nothing when none is cached); returns the record it replaced. */
export function updateUnreadCountRecord(
  queryClient: QueryClient,
  update: (record: UnreadCountRecord) => UnreadCountRecord,
): UnreadCountRecord | undefined {
  const previous = getUnreadCountRecord(queryClient);
  if (previous) queryClient.setQueryData<UnreadCountRecord>(NotificationQueryKeys.unreadCount, update(previous));
  return previous;
}

export function restoreUnreadCountRecord(queryClient: QueryClient, record: UnreadCountRecord | undefined): void {
  if (record) queryClient.setQueryData<UnreadCountRecord>(NotificationQueryKeys.unreadCount, record);
}

export function cancelUnreadCount(queryClient: QueryClient): Promise<void> {
  return queryClient.cancelQueries({ queryKey: NotificationQueryKeys.unreadCount });
}

/**
 * Refetches the unread count for every observer; resolves when the refetch is done. A count nobody shows is only
 * marked stale: a reconcile that fires after the app left its signed-in pages would otherwise ask without a token,
 * and the service's "Please log in again." signs the person out.
 */
export function refetchUnreadCount(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.unreadCount, refetchType: 'active' });
}

/** Invalidates the notification lists on screen; resolves when they are fetched again. */
export function refetchActiveNotificationLists(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries({ queryKey: NotificationQueryKeys.lists, refetchType: 'active' });
}
