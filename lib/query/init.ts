import { useEffect } from 'react';
import { onlineManager, type Query, type QueryClient } from '@tanstack/react-query';
import { subscribeOnlineState, subscribeRecovery } from '@/lib/connectivity';
import { queryClient as defaultClient } from './client';

let onlineSourceInstalled = false;

/** Makes the query cache online exactly when connectivity is not "offline". */
export function installOnlineStateSource(): void {
  if (onlineSourceInstalled) return;
  onlineSourceInstalled = true;
  onlineManager.setEventListener((setOnline) => subscribeOnlineState(setOnline));
}

function refetchesOnReconnect(query: Query): boolean {
  return query.observers.some((observer) => {
    const opt = observer.options.refetchOnReconnect;
    const value = typeof opt === 'function' ? opt(query) : opt;
    return value !== false;
  });
}

/** On recovery from "poor": refetch errored, watched queries without cancelling running fetches. */
export function refetchErroredQueries(client: QueryClient): Promise<void> {
  return client.refetchQueries(
    { type: 'active', predicate: (q) => q.state.status === 'error' && refetchesOnReconnect(q) },
    { cancelRefetch: false },
  );
}

export function subscribeRecoveryRefetch(client: QueryClient = defaultClient): () => void {
  return subscribeRecovery(() => {
    void refetchErroredQueries(client);
  });
}

/** Called once by the root layout. */
export function useInitReactQuery(client: QueryClient = defaultClient): void {
  installOnlineStateSource();
  useEffect(() => subscribeRecoveryRefetch(client), [client]);
}
