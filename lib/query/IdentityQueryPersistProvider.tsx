import React, { useMemo, type ReactNode } from 'react';
import { PersistQueryClientProvider } from '@tanstack/react-query-persist-client';
import { queryClient } from './client';
import { invalidateHydratedQueries, persistOptionsFor, removeLegacyLocalStorageCache } from './persist';

export interface IdentityQueryPersistProviderProps {
  children?: ReactNode;
  /** The signed-in identity's subject; none means "anonymous". */
  subject?: string | null;
  /** While the identity provider is still loading nothing renders. */
  waiting?: boolean;
}

/** Provides `queryClient` with its saved cache restored and kept for this subject. */
export function IdentityQueryPersistProvider({ children, subject, waiting }: IdentityQueryPersistProviderProps) {
  const persistOptions = useMemo(() => {
    removeLegacyLocalStorageCache();
    return persistOptionsFor(queryClient, subject);
  }, [subject]);

  if (waiting) return null;
  return (
    <PersistQueryClientProvider
      key={persistOptions.buster}
      client={queryClient}
      persistOptions={persistOptions}
      onSuccess={() => invalidateHydratedQueries(queryClient)}
    >
      {children}
    </PersistQueryClientProvider>
  );
}
