import './testing/env';
import 'fake-indexeddb/auto';

import {
  decryptText,
  encryptText,
  getTokenStoreKey,
  isTokenExpired,
  readToken,
  resetTokenStoreForTests,
  storeToken,
  tokenStorageKey,
} from './tokenStore';

beforeEach(() => {
  localStorage.clear();
  resetTokenStoreForTests();
});

describe('token store', () => {
  const record = { accessToken: 'a.b.c', refreshToken: 'r-1', expiresAt: 1_900_000_000_000 };

  test('a record round-trips, stored under base64url of the account id without padding', async () => {
    const id = 'https://auth.example/|user_ü1';
    await storeToken(id, record);
    const key = tokenStorageKey(id);
    expect(key).toBe('activeAccountToken_' + Buffer.from(id).toString('base64url'));
    expect(key).not.toContain('=');
    const stored = localStorage.getItem(key)!;
    expect(stored).not.toContain('r-1');
    // 12-byte IV, then at least the GCM tag.
    expect(Buffer.from(stored, 'base64').length).toBeGreaterThan(12 + 16);
    expect(await readToken(id)).toEqual(record);
  });

  test('each value has a fresh IV', async () => {
    expect(await encryptText('same')).not.toBe(await encryptText('same'));
  });

  test.each([
    ['not base64 at all', '%%%'],
    ['too short', Buffer.from('short').toString('base64')],
    ['tampered', 'TAMPER'],
  ])('a corrupt value (%s) fails with "Failed to decrypt token data"', async (_what, value) => {
    let stored = value;
    if (value === 'TAMPER') {
      const bytes = Buffer.from(await encryptText('{"accessToken":"x"}'), 'base64');
      bytes[bytes.length - 1] ^= 1;
      stored = bytes.toString('base64');
    }
    await expect(decryptText(stored)).rejects.toThrow('Failed to decrypt token data');
  });

  test('the key is non-extractable, kept in IndexedDB and not in local storage', async () => {
    const key = await getTokenStoreKey();
    expect(key.extractable).toBe(false);
    await expect(crypto.subtle.exportKey('raw', key)).rejects.toBeDefined();
    expect(localStorage.getItem('encryptionKey')).toBeNull();
    // A new page finds the same key: what one page encrypted, the next decrypts.
    const sealed = await encryptText('kept');
    resetTokenStoreForTests();
    expect(await decryptText(sealed)).toBe('kept');
  });

  test('two pages creating the key at once settle on one', async () => {
    const [a, b] = await Promise.all([encryptText('from a'), (resetTokenStoreForTests(), encryptText('from b'))]);
    resetTokenStoreForTests();
    expect(await decryptText(a)).toBe('from a');
    expect(await decryptText(b)).toBe('from b');
  });

  test.each([
    [0, true],
    [59_999, true],
    [60_000, true],
    [60_001, false],
  ])('expiry %d ms ahead is expired with the default margin: %s', (ahead, expired) => {
    jest.spyOn(Date, 'now').mockReturnValue(1_000_000);
    expect(isTokenExpired({ expiresAt: 1_000_000 + ahead })).toBe(expired);
    jest.restoreAllMocks();
  });
});
