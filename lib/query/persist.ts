import {
  defaultShouldDehydrateMutation,
  defaultShouldDehydrateQuery,
  type HydrateOptions,
  type Mutation,
  type Query,
  type QueryClient,
} from '@tanstack/react-query';
import type { PersistQueryClientOptions, PersistedClient } from '@tanstack/react-query-persist-client';
import { createAsyncStoragePersister } from '@tanstack/query-async-storage-persister';
import Constants from 'expo-constants';
import { getNetworkStateAsync } from 'expo-network';
import { localText } from '@/lib/storage';

import {
  CACHE_STORAGE_KEY,
  QUERY_CACHE_DB_NAME,
  RQ_PERSIST_MAX_AGE_MS,
  RQ_PERSIST_SCHEMA_VERSION,
  RQ_PERSIST_THROTTLE_MS,
} from './constants';
import { createIndexedDbKv } from './kv';

export const queryCacheStorage = createIndexedDbKv(QUERY_CACHE_DB_NAME);

export function getAppVersion(): string {
  const version = Constants.expoConfig?.version;
  return typeof version === 'string' && version ? version : '0';
}

export function makeBuster(subject: string | null | undefined, appVersion: string = getAppVersion()): string {
  return [appVersion, String(RQ_PERSIST_SCHEMA_VERSION), subject || 'anonymous'].join('-');
}

export function persistShouldDehydrateQuery(query: Query): boolean {
  return defaultShouldDehydrateQuery(query) && query.meta?.persist !== false;
}

export function persistShouldDehydrateMutation(mutation: Mutation): boolean {
  return defaultShouldDehydrateMutation(mutation) && mutation.meta?.persist !== false;
}

export function isQuotaError(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  return name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED';
}

/** Retry rule of a failed save: on a full store drop the oldest quarter of the queries. */
export function removeOldestQueries({
  persistedClient,
  error,
}: {
  persistedClient: PersistedClient;
  error: Error;
  errorCount: number;
}): PersistedClient | undefined {
  if (!isQuotaError(error)) return undefined;
  const queries = persistedClient.clientState.queries;
  if (queries.length === 0) return undefined;
  const sorted = [...queries].sort((a, b) => (a.state.dataUpdatedAt ?? 0) - (b.state.dataUpdatedAt ?? 0));
  const kept = sorted.slice(Math.ceil(queries.length / 4));
  return { ...persistedClient, clientState: { ...persistedClient.clientState, queries: kept } };
}

// Stringifying a large cache in one go holds the page's thread for as long as it takes (a long history keeps one
// query per page): the queries are written a few at a time, giving the thread back between slices.
const SERIALIZE_SLICE_MS = 8;
const QUERIES_MARK = '\u0000queries';
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The same JSON text as `JSON.stringify(client)`, written in slices. */
export async function serializeInSlices(client: PersistedClient, sliceMs = SERIALIZE_SLICE_MS): Promise<string> {
  const { queries } = client.clientState;
  const parts: string[] = [];
  let sliceStart = Date.now();
  for (const query of queries) {
    if (Date.now() - sliceStart >= sliceMs) {
      await nextTask();
      sliceStart = Date.now();
    }
    parts.push(JSON.stringify(query));
  }
  const frame = JSON.stringify({ ...client, clientState: { ...client.clientState, queries: QUERIES_MARK } });
  const at = frame.lastIndexOf(JSON.stringify(QUERIES_MARK));
  return `${frame.slice(0, at)}[${parts.join(',')}]${frame.slice(at + JSON.stringify(QUERIES_MARK).length)}`;
}

export const persister = createAsyncStoragePersister({
  storage: queryCacheStorage,
  key: CACHE_STORAGE_KEY,
  throttleTime: RQ_PERSIST_THROTTLE_MS,
  serialize: serializeInSlices,
  retry: removeOldestQueries,
});

/**
 * Restored queries get the client's query defaults merged once here instead of once per query: the
 * hydrated options arrive marked as defaulted. The client registers no per-key query defaults; an
 * observer's own options still merge in when it subscribes.
 */
export function restoreHydrateOptions(client: QueryClient): HydrateOptions {
  const { queryKey: _key, queryHash: _hash, ...defaults } = client.defaultQueryOptions({ queryKey: [] });
  return { defaultOptions: { queries: defaults as NonNullable<HydrateOptions['defaultOptions']>['queries'] } };
}

/** How `client` is saved and restored for this subject. */
export function persistOptionsFor(
  client: QueryClient,
  subject: string | null | undefined,
): Omit<PersistQueryClientOptions, 'queryClient'> {
  return {
    persister,
    maxAge: RQ_PERSIST_MAX_AGE_MS,
    buster: makeBuster(subject),
    hydrateOptions: restoreHydrateOptions(client),
    dehydrateOptions: {
      shouldDehydrateQuery: persistShouldDehydrateQuery,
      shouldDehydrateMutation: persistShouldDehydrateMutation,
    },
  };
}

/** After a restore: refresh what was saved, but only when the device has a network. */
export async function invalidateHydratedQueries(client: QueryClient): Promise<void> {
  let connected = false;
  try {
    const state = await getNetworkStateAsync();
    connected = state.isConnected === true;
  } catch {
    connected = false;
  }
  if (!connected) return;
  await client.invalidateQueries(
    { predicate: (q) => q.meta?.staleOnHydrate !== false, refetchType: 'active' },
    { cancelRefetch: false },
  );
}

/** The cache's former home in local storage. */
export function removeLegacyLocalStorageCache(): void {
  try {
    localText.remove(CACHE_STORAGE_KEY);
  } catch {
    // storage unavailable
  }
}
