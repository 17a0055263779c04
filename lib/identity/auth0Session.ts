import { AUTH0_SDK_PREFIX, AUTH0_SDK_SNAPSHOT_PREFIX, AUTH0_SDK_USER_MARK, localText } from '@/lib/storage';

import { decryptText, encryptText } from './tokenStore';
import { withOptionalLock } from './locks';

// The Auth0 SDK keeps its cache in local storage under "@@auth0spajs@@" keys. Each account's copy of that cache
// (its snapshot) is kept encrypted with the token-store key, since it holds the account's refresh token.

export { AUTH0_SDK_PREFIX };
export const SNAPSHOT_PREFIX = AUTH0_SDK_SNAPSHOT_PREFIX;
export const SDK_SESSION_LOCK = 'corvessa_sdk_session';

function localKeys(): string[] {
  try {
    return localText.keys();
  } catch {
    // storage unavailable
    return [];
  }
}

const sdkKeys = () => localKeys().filter((k) => k.startsWith(AUTH0_SDK_PREFIX));

export function snapshotKey(accountId: string): string {
  return SNAPSHOT_PREFIX + accountId;
}

function userSubject(entries: Record<string, string>): string | undefined {
  const userKey = Object.keys(entries).find((k) => k.includes(AUTH0_SDK_USER_MARK));
  if (!userKey) return undefined;
  try {
    const value = JSON.parse(entries[userKey]) as { decodedToken?: { claims?: { sub?: string } }; body?: { sub?: string } };
    return value.decodedToken?.claims?.sub ?? value.body?.sub;
  } catch {
    return undefined;
  }
}

function belongsTo(accountId: string, subject: string | undefined): boolean {
  return subject !== undefined && accountId.endsWith(`|${subject}`);
}

function currentSdkEntries(): Record<string, string> {
  const entries: Record<string, string> = {};
  for (const key of sdkKeys()) {
    const value = localText.get(key);
    if (value !== null) entries[key] = value;
  }
  return entries;
}

export function cachedSdkSubject(): string | undefined {
  return userSubject(currentSdkEntries());
}

export function clearAuth0Cache(): void {
  for (const key of sdkKeys()) localText.remove(key);
  if (typeof document === 'undefined') return;
  const expire = (name: string) => {
    document.cookie = `${name}=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/`;
  };
  expire('auth0.is.authenticated');
  for (const part of document.cookie.split(';')) {
    const name = part.split('=')[0].trim();
    if (/^auth0\..+\.is\.authenticated$/.test(name)) expire(name);
  }
}

export function removeSDKSnapshot(accountId: string): void {
  try {
    localText.remove(snapshotKey(accountId));
  } catch {
    // storage unavailable
  }
}

export function removeAllSDKSnapshots(): void {
  for (const key of localKeys()) if (key.startsWith(SNAPSHOT_PREFIX)) localText.remove(key);
}

export async function saveSDKSession(accountId: string): Promise<boolean> {
  const entries = currentSdkEntries();
  const subject = userSubject(entries);
  if (subject !== undefined && !belongsTo(accountId, subject)) return false;
  localText.set(snapshotKey(accountId), await encryptText(JSON.stringify(entries)));
  return true;
}

async function readSnapshot(accountId: string): Promise<Record<string, string> | undefined> {
  const stored = localText.get(snapshotKey(accountId));
  if (stored === null) return undefined;
  try {
    const value = JSON.parse(await decryptText(stored)) as unknown;
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, string>) : undefined;
  } catch {
    return undefined;
  }
}

export async function restoreSDKSession(accountId: string): Promise<boolean> {
  const snapshot = await readSnapshot(accountId);
  if (!snapshot || Object.keys(snapshot).length === 0 || !belongsTo(accountId, userSubject(snapshot))) {
    removeSDKSnapshot(accountId);
    return false;
  }
  for (const key of sdkKeys()) localText.remove(key);
  for (const [key, value] of Object.entries(snapshot)) {
    if (key.startsWith(AUTH0_SDK_PREFIX) && typeof value === 'string') localText.set(key, value);
  }
  return true;
}

// Switching accounts: the current cache goes into its account's snapshot and the target's comes back, then `then`
// runs under the same lock. The cache may already hold the target (a fresh sign-in into a stored account): it is
// newer than the target's snapshot and is kept. A target without a usable snapshot must not inherit the other
// account's cache, which is safe in that account's snapshot by now: the SDK then starts signed out for the target.
export function swapSDKSession(
  fromAccountId: string | undefined,
  toAccountId: string,
  then?: (restored: boolean) => Promise<void> | void,
): Promise<boolean> {
  return withOptionalLock(SDK_SESSION_LOCK, async () => {
    const holder = belongsTo(toAccountId, cachedSdkSubject()) ? toAccountId : fromAccountId;
    if (holder) await saveSDKSession(holder);
    const restored = await restoreSDKSession(toAccountId);
    if (!restored && !belongsTo(toAccountId, cachedSdkSubject())) clearAuth0Cache();
    await then?.(restored);
    return restored;
  });
}

export function discardSDKSession(accountId: string): Promise<void> {
  return withOptionalLock(SDK_SESSION_LOCK, () => removeSDKSnapshot(accountId));
}

export function withSDKSession<T>(accountId: string, fn: () => Promise<T>): Promise<T> {
  return withOptionalLock(SDK_SESSION_LOCK, async () => {
    const restored = await restoreSDKSession(accountId);
    if (!restored) {
      const subject = cachedSdkSubject();
      if (subject !== undefined && !belongsTo(accountId, subject)) clearAuth0Cache();
    }
    try {
      return await fn();
    } finally {
      await saveSDKSession(accountId);
    }
  });
}
