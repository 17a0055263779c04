import { MEMORY_ITEM_NAMES } from './keys';

// Key-value strings in local storage, or in a page-local map for the memory-placed user items. Listeners are kept
// per key; writes here notify this tab, and the window's "storage" event carries other tabs' changes.

type Listener = () => void;

const memory = new Map<string, string>();
const purgedFromLocal = new Set<string>();
const listeners = new Map<string, Set<Listener>>();
let storageEventAttached = false;

export function isMemoryKey(key: string): boolean {
  const colon = key.indexOf(':');
  return colon > 0 && MEMORY_ITEM_NAMES.includes(key.slice(colon + 1));
}

function local(): Storage {
  if (typeof localStorage === 'undefined') throw new Error('Local storage is not available');
  return localStorage;
}

export function keysOf(storage: Storage): string[] {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null) keys.push(key);
  }
  return keys;
}

// Keys of local storage (the memory-placed user items are not among them).
export function localKeys(): string[] {
  return keysOf(local());
}

// A memory key's stale copy in local storage is removed the first time the key is touched in a page.
function touchMemoryKey(key: string): void {
  if (purgedFromLocal.has(key)) return;
  purgedFromLocal.add(key);
  try {
    local().removeItem(key);
  } catch {
    // storage unavailable: nothing to purge
  }
}

// Unprotected access: storage errors reach the caller.
export const rawBackend = {
  get(key: string): string | null {
    if (isMemoryKey(key)) {
      touchMemoryKey(key);
      return memory.get(key) ?? null;
    }
    return local().getItem(key);
  },
  set(key: string, text: string): void {
    if (isMemoryKey(key)) {
      touchMemoryKey(key);
      memory.set(key, text);
    } else {
      local().setItem(key, text);
    }
    notifyKey(key);
  },
  remove(key: string): void {
    if (isMemoryKey(key)) {
      touchMemoryKey(key);
      memory.delete(key);
    } else {
      local().removeItem(key);
    }
    notifyKey(key);
  },
};

// The ordinary backend: disabled storage, quota and private modes never break a caller.
export const backend = {
  get(key: string): string | null {
    try {
      return rawBackend.get(key);
    } catch {
      return null;
    }
  },
  set(key: string, text: string): void {
    try {
      rawBackend.set(key, text);
    } catch {
      // write lost
    }
  },
  remove(key: string): void {
    try {
      rawBackend.remove(key);
    } catch {
      // removal lost
    }
  },
};

function notifyKey(key: string): void {
  const set = listeners.get(key);
  if (!set) return;
  for (const listener of [...set]) listener();
}

function onStorageEvent(event: StorageEvent): void {
  if (event.key === null) {
    for (const key of [...listeners.keys()]) notifyKey(key);
    return;
  }
  notifyKey(event.key);
}

export function subscribeKey(key: string, listener: Listener): () => void {
  if (!storageEventAttached && typeof window !== 'undefined' && window.addEventListener) {
    window.addEventListener('storage', onStorageEvent);
    storageEventAttached = true;
  }
  let set = listeners.get(key);
  if (!set) listeners.set(key, (set = new Set()));
  set.add(listener);
  return () => {
    set!.delete(listener);
    if (set!.size === 0) listeners.delete(key);
  };
}

export function notifyKeyListeners(key: string): void {
  notifyKey(key);
}

// Test hook: a fresh page.
export function resetBackendForTests(): void {
  memory.clear();
  purgedFromLocal.clear();
  listeners.clear();
  if (storageEventAttached && typeof window !== 'undefined') window.removeEventListener('storage', onStorageEvent);
  storageEventAttached = false;
}
