import { QUERY_CACHE } from '@/lib/storage';

export const CACHE_STORAGE_KEY = QUERY_CACHE;
export const QUERY_CACHE_DB_NAME = 'corvessa-query-cache';
export const QUERY_CACHE_STORE_NAME = 'kv';
export const RQ_PERSIST_SCHEMA_VERSION = 5;
export const RQ_PERSIST_MAX_AGE_MS = 604800000;
export const RQ_NON_PERSISTED_GC_TIME_MS = 300000;
export const RQ_PERSIST_THROTTLE_MS = 1000;
export const QUERY_GC_TIME_MS = 604800000;
export const MAX_QUERY_RETRIES = 3;
