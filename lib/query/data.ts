import type { QueryClient, QueryKey } from '@tanstack/react-query';
import { localText, WS_OUTBOX_PREFIX } from '@/lib/storage';

import { CACHE_STORAGE_KEY, RQ_NON_PERSISTED_GC_TIME_MS } from './constants';
import { queryClient } from './client';
import { queryCacheStorage } from './persist';

/** Sets data on a query that is kept only briefly in memory and never saved. */
export function setNonPersistedQueryData<T>(client: QueryClient, key: QueryKey, data: T): void {
  client
    .getQueryCache()
    .build(client, client.defaultQueryOptions({ queryKey: key, gcTime: RQ_NON_PERSISTED_GC_TIME_MS, meta: { persist: false } }));
  client.setQueryData(key, data);
}

/** Throws the saved and the in-memory cache away. */
export async function purgeOfflineCaches(userId?: string | null): Promise<void> {
  const deletion = queryCacheStorage.removeItem(CACHE_STORAGE_KEY).catch(() => undefined);
  if (userId) {
    try {
      localText.remove(WS_OUTBOX_PREFIX + userId);
    } catch {
      // storage unavailable
    }
  }
  queryClient.clear();
  await deletion;
}

export function purgeOfflineCachesAtLogout(userId?: string | null): Promise<void> {
  return purgeOfflineCaches(userId);
}
