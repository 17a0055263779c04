import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';

import type { UnreadCountRecord } from '@/lib/notifications';
import { markChannelNotificationsAsRead, useAppFocused } from '@/lib/read-state';

import { useCachedUnreadCount } from './useCachedUnreadCount';

export const MARK_ROOM_READ_DELAY_MS = 1000;

export interface MarkRoomReadInput {
  appFocused: boolean;
  isMember: boolean | undefined;
  unreadCount: UnreadCountRecord | undefined;
  roomId: string;
}

// Read only when it would change something: the count is unknown, or the room has unread notifications.
export function shouldMarkRoomRead({ appFocused, isMember, unreadCount, roomId }: MarkRoomReadInput): boolean {
  if (!appFocused || isMember !== true) return false;
  if (!unreadCount) return true;
  return (unreadCount.unreadByChannel?.[roomId] ?? 0) > 0;
}

// The room's notifications are marked read 1000 ms after it shows, once per visit. A failure stops further tries
// until the room changes or the app loses focus.
export function useMarkRoomReadOnShow(roomId: string, meta: { isMember?: boolean; type?: string } | undefined): void {
  const queryClient = useQueryClient();
  const appFocused = useAppFocused();
  const unreadCount = useCachedUnreadCount();
  const done = useRef<{ roomId: string; failed: boolean } | null>(null);

  useEffect(() => {
    if (!appFocused && done.current?.failed) done.current = null;
  }, [appFocused]);

  const wanted = shouldMarkRoomRead({ appFocused, isMember: meta?.isMember, unreadCount, roomId });
  const roomType = meta?.type;
  useEffect(() => {
    if (done.current && done.current.roomId !== roomId) done.current = null;
    if (!wanted || done.current) return;
    const timer = setTimeout(() => {
      const visit = { roomId, failed: false };
      done.current = visit;
      markChannelNotificationsAsRead(queryClient, roomId, roomType).catch(() => {
        visit.failed = true;
      });
    }, MARK_ROOM_READ_DELAY_MS);
    return () => clearTimeout(timer);
  }, [wanted, roomId, roomType, queryClient]);
}
