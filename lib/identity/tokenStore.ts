import { openDB, type IDBPDatabase } from 'idb';

import { ACTIVE_ACCOUNT_TOKEN_PREFIX, ENCRYPTION_KEY, localText } from '@/lib/storage';

import { base64ToBytes, bytesToBase64, randomBytes, utf8ToBase64Url } from './encoding';

// Per-account token records, encrypted with AES-GCM. The key is a non-extractable Web Crypto key kept in
// IndexedDB: script on the page can use it but never read its bytes, and it does not sit beside the ciphertext.
// A stored value is base64 of a 12-byte IV followed by the ciphertext of the JSON record.

export interface TokenRecord {
  accessToken: string;
  refreshToken?: string;
  expiresAt: number;
}

export const TOKEN_EXPIRY_MARGIN_MS = 60000;
const KEY_DB = 'corvessa-identity';
const KEY_STORE = 'keys';
const KEY_NAME = 'tokenStore';
const IV_BYTES = 12;

export function tokenStorageKey(accountId: string): string {
  return ACTIVE_ACCOUNT_TOKEN_PREFIX + utf8ToBase64Url(accountId);
}

export function isTokenExpired(record: Pick<TokenRecord, 'expiresAt'>, marginMs = TOKEN_EXPIRY_MARGIN_MS): boolean {
  return record.expiresAt <= Date.now() + marginMs;
}

function subtle(): SubtleCrypto {
  const value = typeof crypto !== 'undefined' ? crypto.subtle : undefined;
  if (!value) throw new Error('Web Crypto API not available');
  return value;
}

let dbPromise: Promise<IDBPDatabase> | undefined;
let keyPromise: Promise<CryptoKey> | undefined;

function openKeyDb(): Promise<IDBPDatabase> {
  if (!dbPromise) {
    dbPromise = openDB(KEY_DB, 1, {
      upgrade(db) {
        if (!db.objectStoreNames.contains(KEY_STORE)) db.createObjectStore(KEY_STORE);
      },
    });
    dbPromise.catch(() => {
      dbPromise = undefined;
    });
  }
  return dbPromise;
}

// Two tabs may generate a key at once: `add` lets only the first one in, and both use what was stored.
async function loadOrCreateKey(): Promise<CryptoKey> {
  const db = await openKeyDb();
  const existing = (await db.get(KEY_STORE, KEY_NAME)) as CryptoKey | undefined;
  if (existing) return existing;
  const fresh = await subtle().generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  try {
    await db.add(KEY_STORE, fresh, KEY_NAME);
  } catch {
    // another tab stored its key first
  }
  const stored = (await db.get(KEY_STORE, KEY_NAME)) as CryptoKey | undefined;
  if (!stored) throw new Error('Web Crypto API not available');
  return stored;
}

export function getTokenStoreKey(): Promise<CryptoKey> {
  if (!keyPromise) {
    keyPromise = loadOrCreateKey();
    keyPromise.catch(() => {
      keyPromise = undefined;
    });
  }
  return keyPromise;
}

export async function encryptText(plain: string): Promise<string> {
  const key = await getTokenStoreKey();
  const iv = randomBytes(IV_BYTES);
  const cipher = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(plain)));
  const out = new Uint8Array(IV_BYTES + cipher.length);
  out.set(iv);
  out.set(cipher, IV_BYTES);
  return bytesToBase64(out);
}

export async function decryptText(stored: string): Promise<string> {
  const key = await getTokenStoreKey();
  try {
    const bytes = base64ToBytes(stored);
    if (bytes.length <= IV_BYTES) throw new Error('short');
    const plain = await subtle().decrypt({ name: 'AES-GCM', iv: bytes.slice(0, IV_BYTES) }, key, bytes.slice(IV_BYTES));
    return new TextDecoder().decode(plain);
  } catch {
    throw new Error('Failed to decrypt token data');
  }
}

export async function storeToken(accountId: string, record: TokenRecord): Promise<void> {
  const text = await encryptText(JSON.stringify(record));
  localText.set(tokenStorageKey(accountId), text);
}

export async function readToken(accountId: string): Promise<TokenRecord | undefined> {
  const stored = localText.get(tokenStorageKey(accountId));
  if (stored === null) return undefined;
  const record = JSON.parse(await decryptText(stored)) as TokenRecord;
  return record;
}

export function removeToken(accountId: string): void {
  try {
    localText.remove(tokenStorageKey(accountId));
  } catch {
    // storage unavailable
  }
}

export function removeAllTokens(): void {
  try {
    localText.removeWhere((key) => key.startsWith(ACTIVE_ACCOUNT_TOKEN_PREFIX));
    // An older build kept raw key bytes here; they must not linger.
    localText.remove(ENCRYPTION_KEY);
  } catch {
    // storage unavailable
  }
}

export function resetTokenStoreForTests(): void {
  dbPromise?.then((db) => db.close()).catch(() => undefined);
  dbPromise = undefined;
  keyPromise = undefined;
}
