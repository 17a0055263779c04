import isPlainObject from 'lodash/isPlainObject';
import mergeWith from 'lodash/mergeWith';
import cloneDeep from 'lodash/cloneDeep';

import { backend, keysOf, rawBackend, notifyKeyListeners } from './backend';
import { CURRENT_USER, SESSION_CURRENT_USER } from './keys';

// Parsed copies: a read whose raw text is unchanged returns the value parsed last time.
interface Cached {
  raw: string;
  value: unknown;
}
const localCache = new Map<string, Cached>();
const sessionCache = new Map<string, Cached>();

type OnInvalid = 'throw' | 'nothing';

function parseCached(cache: Map<string, Cached>, key: string, raw: string, onInvalid: OnInvalid): unknown {
  const hit = cache.get(key);
  if (hit && hit.raw === raw) return hit.value;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch (error) {
    cache.delete(key);
    if (onInvalid === 'throw') throw error;
    return undefined;
  }
  cache.set(key, { raw, value });
  return value;
}

export function readLocal<T>(key: string, onInvalid: OnInvalid): T | undefined {
  const raw = backend.get(key);
  if (raw === null || raw === '') {
    localCache.delete(key);
    return undefined;
  }
  return parseCached(localCache, key, raw, onInvalid) as T;
}

// Checked reads: storage and JSON errors reach the caller, and an empty text is parsed like any other.
export function readLocalChecked<T>(key: string): T | undefined {
  const raw = rawBackend.get(key);
  if (raw === null) {
    localCache.delete(key);
    return undefined;
  }
  return parseCached(localCache, key, raw, 'throw') as T;
}

function encode(value: unknown): { text: string; parsed: unknown } | undefined {
  const text = JSON.stringify(value);
  return text === undefined ? undefined : { text, parsed: JSON.parse(text) };
}

export function writeLocal(key: string, value: unknown, checked = false): void {
  const encoded = encode(value);
  if (!encoded) {
    removeLocal(key, checked);
    return;
  }
  localCache.set(key, { raw: encoded.text, value: encoded.parsed });
  (checked ? rawBackend : backend).set(key, encoded.text);
}

export function removeLocal(key: string, checked = false): void {
  localCache.delete(key);
  (checked ? rawBackend : backend).remove(key);
}

// Deep merge in which the patch wins and an array in the patch replaces the stored one whole.
export function mergePatch(stored: unknown, patch: unknown): unknown {
  if (stored === undefined || stored === null) return patch;
  if (!isPlainObject(stored) || !isPlainObject(patch)) return patch;
  return mergeWith(cloneDeep(stored), patch, (_target: unknown, source: unknown) =>
    Array.isArray(source) ? cloneDeep(source) : undefined,
  );
}

// Shared items ------------------------------------------------------------------------------------------------

export function getSharedItem<T = unknown>(key: string): T | undefined {
  return readLocal<T>(key, 'throw');
}

export function setSharedItem(key: string, value: unknown): void {
  writeLocal(key, value);
}

export function removeSharedItem(key: string): void {
  removeLocal(key);
}

export function updateSharedItem(key: string, patch: unknown): void {
  writeLocal(key, mergePatch(getSharedItem(key), patch));
}

// Session items -----------------------------------------------------------------------------------------------

// A test gives each simulated tab its own session storage.
let sessionOverride: Storage | undefined;

function session(): Storage {
  if (sessionOverride) return sessionOverride;
  if (typeof sessionStorage === 'undefined') throw new Error('Session storage is not available');
  return sessionStorage;
}

export function setSessionStorageForTests(storage: Storage | undefined): void {
  sessionOverride = storage;
}

// Unprotected text access: storage errors reach the caller.
export const rawSession = {
  get: (key: string): string | null => session().getItem(key),
  set(key: string, text: string): void {
    session().setItem(key, text);
    notifyKeyListeners(key);
  },
  remove(key: string): void {
    session().removeItem(key);
    notifyKeyListeners(key);
  },
};

export function sessionKeys(): string[] {
  return keysOf(session());
}

export function readSessionRaw(key: string): string | null {
  try {
    return session().getItem(key);
  } catch {
    return null;
  }
}

export function readSession<T>(key: string, onInvalid: OnInvalid): T | undefined {
  const raw = readSessionRaw(key);
  if (raw === null || raw === '') {
    sessionCache.delete(key);
    return undefined;
  }
  return parseCached(sessionCache, key, raw, onInvalid) as T;
}

export function getSessionItem<T = unknown>(key: string): T | undefined {
  return readSession<T>(key, 'nothing');
}

export function setSessionItem(key: string, value: unknown): void {
  const encoded = encode(value);
  if (!encoded) {
    removeSessionItem(key);
    return;
  }
  sessionCache.set(key, { raw: encoded.text, value: encoded.parsed });
  try {
    session().setItem(key, encoded.text);
  } catch {
    // write lost
  }
  notifyKeyListeners(key);
}

export function removeSessionItem(key: string): void {
  sessionCache.delete(key);
  try {
    session().removeItem(key);
  } catch {
    // removal lost
  }
  notifyKeyListeners(key);
}

// User items --------------------------------------------------------------------------------------------------

interface UserRecord {
  id: string | number;
}

function asUser(value: unknown): UserRecord | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const id = (value as { id?: unknown }).id;
  return typeof id === 'string' || typeof id === 'number' ? (value as UserRecord) : undefined;
}

function sessionStorageReadable(): boolean {
  try {
    session().getItem(SESSION_CURRENT_USER);
    return true;
  } catch {
    return false;
  }
}

function currentUser(retainUserScopeInMemory: boolean): UserRecord | undefined {
  let fromSession: unknown;
  if (retainUserScopeInMemory && !sessionStorageReadable()) {
    fromSession = sessionCache.get(SESSION_CURRENT_USER)?.value;
  } else {
    fromSession = getSessionItem(SESSION_CURRENT_USER);
  }
  if (fromSession !== undefined && fromSession !== null) return asUser(fromSession);
  try {
    return asUser(getSharedItem(CURRENT_USER));
  } catch {
    return undefined;
  }
}

export function getUserKey(name: string, retainUserScopeInMemory = false): string {
  const user = currentUser(retainUserScopeInMemory);
  if (!user) throw new Error('User not found');
  return `${user.id}:${name}`;
}

export function tryUserKey(name: string, retainUserScopeInMemory = false): string | undefined {
  try {
    return getUserKey(name, retainUserScopeInMemory);
  } catch {
    return undefined;
  }
}

export function getUserItem<T = unknown>(name: string, retainUserScopeInMemory = false): T | undefined {
  const key = tryUserKey(name, retainUserScopeInMemory);
  return key === undefined ? undefined : readLocal<T>(key, 'nothing');
}

export function setUserItem(name: string, value: unknown, retainUserScopeInMemory = false): void {
  const key = tryUserKey(name, retainUserScopeInMemory);
  if (key !== undefined) writeLocal(key, value);
}

export function removeUserItem(name: string, retainUserScopeInMemory = false): void {
  const key = tryUserKey(name, retainUserScopeInMemory);
  if (key !== undefined) removeLocal(key);
}

export function updateUserItem(name: string, patch: unknown, retainUserScopeInMemory = false): void {
  const key = tryUserKey(name, retainUserScopeInMemory);
  if (key !== undefined) writeLocal(key, mergePatch(readLocal(key, 'nothing'), patch));
}

export function clearParsedCachesForTests(): void {
  localCache.clear();
  sessionCache.clear();
}
