import React, { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { IsRestoringProvider, QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { persistQueryClientSubscribe, type PersistQueryClientOptions } from '@tanstack/react-query-persist-client';
import { queryClient } from './client';
import { invalidateHydratedQueries, persistOptionsFor, removeLegacyLocalStorageCache, restoreQueryClient } from './persist';

export interface IdentityQueryPersistProviderProps {
  children?: ReactNode;
  /** The signed-in identity's subject; none means "anonymous". */
  subject?: string | null;
  /** While the identity provider is still loading nothing renders. */
  waiting?: boolean;
}

type PersistOptions = Omit<PersistQueryClientOptions, 'queryClient'>;

/**
 * Provides the client like the library's persisting provider: queries wait while the saved cache is
 * restored (through this module's quicker restore), and every later change of the cache is saved.
 */
function PersistingQueryClientProvider({
  client,
  persistOptions,
  onSuccess,
  children,
}: {
  client: QueryClient;
  persistOptions: PersistOptions;
  onSuccess: () => unknown;
  children?: ReactNode;
}) {
  const [isRestoring, setIsRestoring] = useState(true);
  const latest = useRef({ persistOptions, onSuccess });
  const restored = useRef(false);
  useEffect(() => {
    latest.current = { persistOptions, onSuccess };
  });
  useEffect(() => {
    const options = { ...latest.current.persistOptions, queryClient: client };
    if (!restored.current) {
      restored.current = true;
      restoreQueryClient(options)
        .then(() => latest.current.onSuccess())
        .catch(() => undefined)
        .finally(() => setIsRestoring(false));
    }
    return isRestoring ? undefined : persistQueryClientSubscribe(options);
  }, [client, isRestoring]);
  return (
    <QueryClientProvider client={client}>
      <IsRestoringProvider value={isRestoring}>{children}</IsRestoringProvider>
    </QueryClientProvider>
  );
}

/** Provides `queryClient` with its saved cache restored and kept for this subject. */
export function IdentityQueryPersistProvider({ children, subject, waiting }: IdentityQueryPersistProviderProps) {
  const persistOptions = useMemo(() => {
    removeLegacyLocalStorageCache();
    return persistOptionsFor(queryClient, subject);
  }, [subject]);

  if (waiting) return null;
  return (
    <PersistingQueryClientProvider
      key={persistOptions.buster}
      client={queryClient}
      persistOptions={persistOptions}
      onSuccess={() => invalidateHydratedQueries(queryClient)}
    >
      {children}
    </PersistingQueryClientProvider>
  );
}
