export * from './constants';
export { queryClient, createQueryClient } from './client';
export { shouldRetryQuery, queryRetryDelay } from './retry';
export { createIndexedDbKv, type KeyValueStore } from './kv';
export {
  queryCacheStorage,
  persister,
  makeBuster,
  getAppVersion,
  persistShouldDehydrateQuery,
  persistShouldDehydrateMutation,
  removeOldestQueries,
  isQuotaError,
  invalidateHydratedQueries,
  persistOptionsFor,
  restoreHydrateOptions,
} from './persist';
export { useInitReactQuery, installOnlineStateSource, refetchErroredQueries } from './init';
export { IdentityQueryPersistProvider } from './IdentityQueryPersistProvider';
export { setNonPersistedQueryData, purgeOfflineCaches, purgeOfflineCachesAtLogout } from './data';
