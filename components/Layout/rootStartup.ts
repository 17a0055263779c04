// Keys that older builds left in storage; removed once per page start.
const RETIRED_EXACT = 'retiredDraftStoragePurgedV1';
const RETIRED_SUFFIXES = [':draftRecovery', ':draftGenerationFences', ':devConfigs'];

export function isRetiredStorageKey(key: string): boolean {
  return key === RETIRED_EXACT || RETIRED_SUFFIXES.some((suffix) => key.endsWith(suffix));
}

function purge(storage: Storage | undefined): void {
  if (!storage) return;
  const doomed: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key !== null && isRetiredStorageKey(key)) doomed.push(key);
  }
  for (const key of doomed) storage.removeItem(key);
}

let cleaned = false;

export function cleanRetiredStorageKeys(): void {
  if (cleaned) return;
  cleaned = true;
  for (const area of ['localStorage', 'sessionStorage'] as const) {
    try {
      purge(typeof window === 'undefined' ? undefined : window[area]);
    } catch {
      // storage unavailable: nothing to clean
    }
  }
}

export function resetRootStartupForTests(): void {
  cleaned = false;
}

export const ROUTE_CHUNK_RELOADED_PREFIX = 'routeChunkReloaded:';

export interface ChunkErrorLike {
  name?: string;
  message?: string;
  request?: string;
}

export function chunkKeyOf(error: ChunkErrorLike | null | undefined): string | undefined {
  if (!error || error.name !== 'AsyncRequireError') return undefined;
  return error.request || error.message || '';
}

/** True when the page should reload to fetch the chunk afresh: once per chunk per browser session. */
export function claimChunkReload(key: string): boolean {
  try {
    const name = ROUTE_CHUNK_RELOADED_PREFIX + key;
    if (sessionStorage.getItem(name) !== null) return false;
    sessionStorage.setItem(name, '1');
    return true;
  } catch {
    return false;
  }
}
