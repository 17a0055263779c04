import { QueryClient, timeoutManager } from '@tanstack/react-query';
import { QUERY_GC_TIME_MS } from './constants';
import { queryRetryDelay, shouldRetryQuery } from './retry';
import { createCoalescingTimeoutProvider } from './timers';

// Installed before any query exists: every timer of the cache must come from one provider.
timeoutManager.setTimeoutProvider(createCoalescingTimeoutProvider());

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        networkMode: 'offlineFirst',
        gcTime: QUERY_GC_TIME_MS,
        retry: shouldRetryQuery,
        retryDelay: queryRetryDelay,
      },
      mutations: {
        networkMode: 'offlineFirst',
        retry: false,
      },
    },
  });
}

/** The one query client of the page. */
export const queryClient = createQueryClient();
