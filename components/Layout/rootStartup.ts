import {
  RETIRED_DRAFT_STORAGE_PURGED,
  RETIRED_USER_KEY_SUFFIXES,
  ROUTE_CHUNK_RELOADED_PREFIX,
  localText,
  sessionText,
} from '@/lib/storage';

// Keys that older builds left in storage; removed once per page start.
export function isRetiredStorageKey(key: string): boolean {
  return key === RETIRED_DRAFT_STORAGE_PURGED || RETIRED_USER_KEY_SUFFIXES.some((suffix) => key.endsWith(suffix));
}

let cleaned = false;

export function cleanRetiredStorageKeys(): void {
  if (cleaned) return;
  cleaned = true;
  for (const area of [localText, sessionText]) {
    try {
      area.removeWhere(isRetiredStorageKey);
    } catch {
      // storage unavailable: nothing to clean
    }
  }
}

export function resetRootStartupForTests(): void {
  cleaned = false;
}

export { ROUTE_CHUNK_RELOADED_PREFIX };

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
    if (sessionText.get(name) !== null) return false;
    sessionText.set(name, '1');
    return true;
  } catch {
    return false;
  }
}
