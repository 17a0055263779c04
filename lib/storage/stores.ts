import { subscribeKey } from './backend';
import {
  getSharedItem,
  getUserItem,
  getUserKey,
  mergePatch,
  readLocal,
  readLocalChecked,
  readSession,
  readSessionRaw,
  removeLocal,
  removeSessionItem,
  removeUserItem,
  setSessionItem,
  setUserItem,
  tryUserKey,
  updateUserItem,
  writeLocal,
} from './items';

export type StoreListener<T> = (value: T | undefined) => void;

export interface Store<T> {
  getItem(): T | undefined;
  setItem(value: T): void;
  removeItem(): void;
  updateItem(patch: Partial<T>): void;
  subscribe(listener: StoreListener<T>): () => void;
}

export interface CheckedUserStore<T> extends Store<T> {
  getKey(): string;
}

interface StoreOptions {
  clearOnLogout?: boolean;
}

interface UserStoreOptions extends StoreOptions {
  retainUserScopeInMemory?: boolean;
}

// What logout clears.
const sharedKeysToClear = new Set<string>();
const sessionKeysToClear = new Set<string>();
const userNamesToClear = new Set<string>();

// Store objects of one user-store name are linked: a change through one reaches the listeners of all.
const linkedUserStores = new Map<string, Set<() => void>>();

function notifyLinked(name: string): void {
  for (const notify of [...(linkedUserStores.get(name) ?? [])]) notify();
}

function safeRead<T>(read: () => T | undefined): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

function keyListeners<T>(keys: string[], read: () => T | undefined) {
  return (listener: StoreListener<T>) => {
    const handler = () => listener(safeRead(read));
    const removers = keys.map((key) => subscribeKey(key, handler));
    return () => removers.forEach((remove) => remove());
  };
}

export function createStore<T>(key: string, { clearOnLogout = false }: StoreOptions = {}): Store<T> {
  if (clearOnLogout) sharedKeysToClear.add(key);
  const getItem = () => getSharedItem<T>(key);
  return {
    getItem,
    setItem: (value) => writeLocal(key, value),
    removeItem: () => removeLocal(key),
    updateItem: (patch) => writeLocal(key, mergePatch(getItem(), patch)),
    subscribe: keyListeners([key], getItem),
  };
}

// A shared key mirrored into the tab's session storage, so that each tab keeps the value it started with.
export function createSessionStore<T>(
  sharedKey: string,
  sessionKey: string,
  { clearOnLogout = false }: StoreOptions = {},
): Store<T> {
  if (clearOnLogout) {
    sharedKeysToClear.add(sharedKey);
    sessionKeysToClear.add(sessionKey);
  }
  const getItem = (): T | undefined => {
    const fromSession = readSession<T>(sessionKey, 'throw');
    if (fromSession !== undefined) return fromSession;
    const shared = getSharedItem<T>(sharedKey);
    if (shared !== undefined && readSessionRaw(sessionKey) === null) setSessionItem(sessionKey, shared);
    return shared;
  };
  return {
    getItem,
    setItem: (value) => {
      writeLocal(sharedKey, value);
      setSessionItem(sessionKey, value);
    },
    removeItem: () => {
      removeLocal(sharedKey);
      removeSessionItem(sessionKey);
    },
    updateItem: (patch) => {
      const merged = mergePatch(getSharedItem(sharedKey), patch);
      writeLocal(sharedKey, merged);
      setSessionItem(sessionKey, merged);
    },
    subscribe: keyListeners([sharedKey, sessionKey], getItem),
  };
}

function linkedSubscription<T>(name: string, read: () => T | undefined) {
  const own = new Set<StoreListener<T>>();
  const notify = () => {
    const value = safeRead(read);
    for (const listener of [...own]) listener(value);
  };
  let links = linkedUserStores.get(name);
  if (!links) linkedUserStores.set(name, (links = new Set()));
  links.add(notify);
  const subscribe = (listener: StoreListener<T>) => {
    own.add(listener);
    return () => {
      own.delete(listener);
    };
  };
  return subscribe;
}

// The key is formed at every operation, so the store follows whoever is signed in.
export function createUserStore<T>(
  name: string,
  { clearOnLogout = false, retainUserScopeInMemory = false }: UserStoreOptions = {},
): Store<T> {
  if (clearOnLogout) userNamesToClear.add(name);
  const getItem = () => getUserItem<T>(name, retainUserScopeInMemory);
  const changed = <A extends unknown[]>(fn: (...args: A) => void) => (...args: A) => {
    fn(...args);
    notifyLinked(name);
  };
  return {
    getItem,
    setItem: changed((value: T) => setUserItem(name, value, retainUserScopeInMemory)),
    removeItem: changed(() => removeUserItem(name, retainUserScopeInMemory)),
    updateItem: changed((patch: Partial<T>) => updateUserItem(name, patch, retainUserScopeInMemory)),
    subscribe: linkedSubscription(name, getItem),
  };
}

// A user store whose storage and JSON errors reach the caller; it listens on the key of the user signed in when
// it is subscribed, other tabs included.
export function createCheckedUserStore<T>(name: string, { clearOnLogout = false }: StoreOptions = {}): CheckedUserStore<T> {
  if (clearOnLogout) userNamesToClear.add(name);
  const getKey = () => getUserKey(name);
  const getItem = () => readLocalChecked<T>(getKey());
  return {
    getKey,
    getItem,
    setItem: (value) => writeLocal(getKey(), value, true),
    removeItem: () => removeLocal(getKey(), true),
    updateItem: (patch) => {
      const key = getKey();
      writeLocal(key, mergePatch(readLocalChecked(key), patch), true);
    },
    subscribe: (listener) => {
      const key = tryUserKey(name);
      if (key === undefined) return () => {};
      return subscribeKey(key, () => listener(safeRead(() => readLocalChecked<T>(key))));
    },
  };
}

export function subscribeUserItem<T = unknown>(name: string, listener: StoreListener<T>): () => void {
  const key = tryUserKey(name);
  if (key === undefined) return () => {};
  return subscribeKey(key, () => listener(readLocal<T>(key, 'nothing')));
}

export function clearSharedStoresOnLogout(): void {
  for (const key of sharedKeysToClear) removeLocal(key);
  for (const key of sessionKeysToClear) removeSessionItem(key);
}

export function clearUserStoresOnLogout(userId: string | number): void {
  for (const name of userNamesToClear) {
    removeLocal(`${userId}:${name}`);
    notifyLinked(name);
  }
}
