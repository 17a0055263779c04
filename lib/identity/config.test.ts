import './testing/env';
import 'fake-indexeddb/auto';

import { queryClient, queryCacheStorage, CACHE_STORAGE_KEY } from '@/lib/query';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';
import { getStoredAccounts, saveAccounts, setActiveAccountId } from '@/lib/accounts';

import { activateIdentityConfiguration } from './activate';
import {
  cachedIdentityConfiguration,
  commitIdentityConfiguration,
  ensureIdentityProviderCurrent,
  getIdentityConfiguration,
  identityGeneration,
  identityStorageKey,
  isValidIdentityConfiguration,
  readIdentityConfiguration,
  resetIdentityConfigurationForTests,
  setClientVersionFetcherForTests,
  setIdentityConfiguration,
  storedIdentityConfiguration,
  subscribeIdentityConfiguration,
} from './config';
import { readToken, resetTokenStoreForTests, storeToken } from './tokenStore';

// The Auth0 path runs in a deployment that names its tenant; without one nothing can sign in.
jest.mock('@/lib/config', () => {
  const actual = jest.requireActual('@/lib/config');
  return { ...actual, ENV: { ...actual.ENV, auth0Domain: 'tenant.example', auth0ClientId: 'tenantClient0000000000000000000' } };
});

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetIdentityConfigurationForTests();
  resetTokenStoreForTests();
  setClientVersionFetcherForTests(undefined);
});

describe('identity configuration', () => {
  test.each([
    [{ provider: 'auth0' }, true],
    [{ provider: 'workos', workosClientId: 'client_ABC123' }, true],
    [{ provider: 'workos', workosClientId: 'client_' }, false],
    [{ provider: 'workos', workosClientId: 'client_a-b' }, false],
    [{ provider: 'workos', workosClientId: 'prod_abc' }, false],
    [{ provider: 'workos' }, false],
    [{ provider: 'okta' }, false],
    [null, false],
  ])('%j is valid: %s', (value, valid) => {
    expect(isValidIdentityConfiguration(value)).toBe(valid);
  });

  test('a stored workos value with a malformed client id is ignored and Auth0 is used', () => {
    localStorage.setItem(identityStorageKey(), JSON.stringify({ provider: 'workos', workosClientId: 'client_bad!' }));
    expect(cachedIdentityConfiguration()).toBeUndefined();
    expect(storedIdentityConfiguration()).toEqual({ provider: 'auth0' });
  });

  test('the generation moves only when provider or client id change', () => {
    setIdentityConfiguration({ provider: 'auth0' });
    const g0 = identityGeneration();
    setIdentityConfiguration({ provider: 'auth0' });
    expect(identityGeneration()).toBe(g0);
    setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_A' });
    setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_B' });
    expect(identityGeneration()).toBe(g0 + 2);
  });

  describe('reading from client-version', () => {
    test.each([
      ['an invalid WorkOS client id', async () => ({ authProvider: 'workos', workosClientId: 'nope' })],
      ['a failure', async () => Promise.reject(new Error('down'))],
      ['no provider field at all', async () => ({})],
    ])('%s falls back to the stored configuration (Auth0 when none)', async (_what, reply) => {
      setClientVersionFetcherForTests(reply as never);
      const expected = _what === 'no provider field at all' ? { provider: 'auth0' } : storedIdentityConfiguration();
      await expect(readIdentityConfiguration()).resolves.toEqual(expected);
    });

    test('a valid WorkOS answer is taken; concurrent readers share one request', async () => {
      const fetcher = jest.fn(async () => ({ authProvider: 'workos', workosClientId: 'client_X1' }));
      setClientVersionFetcherForTests(fetcher);
      const [a, b] = await Promise.all([readIdentityConfiguration(), readIdentityConfiguration()]);
      expect(a).toEqual({ provider: 'workos', workosClientId: 'client_X1' });
      expect(b).toBe(a);
      expect(fetcher).toHaveBeenCalledTimes(1);
    });

    test('a read slower than 5 s gives the stored configuration', async () => {
      jest.useFakeTimers();
      commitIdentityConfiguration({ provider: 'workos', workosClientId: 'client_Stored' });
      setClientVersionFetcherForTests(
        ({ signal }) =>
          new Promise((_, reject) => signal?.addEventListener('abort', () => reject(new Error('aborted')))),
      );
      const read = readIdentityConfiguration();
      await jest.advanceTimersByTimeAsync(5000);
      await expect(read).resolves.toEqual({ provider: 'workos', workosClientId: 'client_Stored' });
      jest.useRealTimers();
    });
  });

  test('ensureIdentityProviderCurrent tells subscribers of a new provider and answers false', async () => {
    setIdentityConfiguration({ provider: 'auth0' });
    const seen: unknown[] = [];
    subscribeIdentityConfiguration((c) => seen.push(c));
    setClientVersionFetcherForTests(async () => ({ authProvider: 'auth0' }));
    await expect(ensureIdentityProviderCurrent()).resolves.toBe(true);
    setClientVersionFetcherForTests(async () => ({ authProvider: 'workos', workosClientId: 'client_New' }));
    await expect(ensureIdentityProviderCurrent()).resolves.toBe(false);
    expect(seen).toEqual([{ provider: 'workos', workosClientId: 'client_New' }]);
  });

  describe('activation', () => {
    const workosA = { provider: 'workos' as const, workosClientId: 'client_A' };
    const accountId = 'http://127.0.0.1:3000/user_management/client_A|user_1';

    async function signedInWithData() {
      await activateIdentityConfiguration(workosA);
      UserStore.setItem({ id: '0b6c1c5e-0000-4000-8000-000000000001' });
      ActiveWorkspaceIdStore.setItem('ws-1');
      saveAccounts([{ id: accountId, user: { sub: 'user_1' }, lastUsed: 1 }]);
      setActiveAccountId(accountId);
      await storeToken(accountId, { accessToken: 'a', refreshToken: 'r', expiresAt: Date.now() + 3_600_000 });
      localStorage.setItem('@@auth0spajs@@::cid::aud::openid', '{}');
      localStorage.setItem('@@corvessa_sdk_session@@::other', 'x');
      await queryCacheStorage.setItem(CACHE_STORAGE_KEY, '{"clientState":{}}');
      queryClient.setQueryData(['rooms'], [1]);
    }

    test.each([
      ['workos to auth0', { provider: 'auth0' as const }],
      ['to another WorkOS client id', { provider: 'workos' as const, workosClientId: 'client_B' }],
    ])('%s wipes accounts, tokens, snapshots, SDK cache, the offline caches and the user', async (_what, next) => {
      await signedInWithData();
      const before = identityGeneration();
      await activateIdentityConfiguration(next);
      expect(identityGeneration()).toBeGreaterThan(before);
      expect(getStoredAccounts()).toEqual([]);
      expect(localStorage.getItem('activeAccountId')).toBeNull();
      await expect(readToken(accountId)).resolves.toBeUndefined();
      expect(Object.keys(localStorage).filter((k) => k.startsWith('@@'))).toEqual([]);
      await expect(queryCacheStorage.getItem(CACHE_STORAGE_KEY)).resolves.toBeNull();
      expect(queryClient.getQueryData(['rooms'])).toBeUndefined();
      expect(UserStore.getItem()).toBeUndefined();
      expect(getIdentityConfiguration()).toEqual(next);
      expect(cachedIdentityConfiguration()).toEqual(next);
    });

    test('the same provider again keeps everything', async () => {
      await signedInWithData();
      await activateIdentityConfiguration({ ...workosA });
      expect(getStoredAccounts()).toHaveLength(1);
      await expect(readToken(accountId)).resolves.toBeDefined();
    });
  });
});
