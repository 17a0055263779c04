import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useSyncExternalStore } from 'react';

import { getUnreadCountRecord, type UnreadCountRecord } from '@/lib/notifications';

// The unread count as the cache holds it, without asking for it: whoever shows the count fetches it.
export function useCachedUnreadCount(): UnreadCountRecord | undefined {
  const queryClient = useQueryClient();
  const subscribe = useCallback((onChange: () => void) => queryClient.getQueryCache().subscribe(onChange), [queryClient]);
  const read = useCallback(() => getUnreadCountRecord(queryClient), [queryClient]);
  return useSyncExternalStore(subscribe, read, read);
}
