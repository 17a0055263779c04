import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import { useEffect, useRef } from 'react';

import { showErrorToast } from '@/components/kit/toastStore';
import { isFetchError } from '@/lib/api';
import { t } from '@/lib/i18n';
import { markChannelNotificationsAsRead } from '@/lib/read-state';
import { isRoomDeparting } from '@/lib/rooms';

import { clearLastOpenedRoom } from './lastOpenedRoom';

export function accessLossStatus(error: unknown): 403 | 404 | undefined {
  if (!isFetchError(error)) return undefined;
  return error.statusCode === 403 || error.statusCode === 404 ? error.statusCode : undefined;
}

// A room whose meta answers 403 or 404 is left once: forgotten, its notifications read, and, unless the user is
// deleting or leaving it right now, reported and replaced by the tab's fallback.
export function useRoomAccessLoss(roomId: string, error: unknown, fallback: string): void {
  const queryClient = useQueryClient();
  const router = useRouter();
  const handled = useRef<string | null>(null);
  const status = accessLossStatus(error);

  useEffect(() => {
    if (!status || handled.current === roomId) return;
    handled.current = roomId;
    clearLastOpenedRoom(roomId);
    queryClient.removeQueries({ predicate: (query) => query.queryKey.includes(roomId) });
    markChannelNotificationsAsRead(queryClient, roomId, undefined).catch(() => undefined);
    if (isRoomDeparting(roomId)) return;
    console.warn('Left a room that is no longer accessible', { roomId, status, target: fallback });
    showErrorToast(t('rooms:accessDenied.title', 'Access denied'), t('rooms:accessDenied.text', 'This conversation may have been deleted or you no longer have access'));
    router.replace(fallback as never);
  }, [status, roomId, fallback, queryClient, router]);
}
