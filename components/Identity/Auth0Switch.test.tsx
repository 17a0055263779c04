import { fakeJwt } from '@/lib/identity/testing/env';
import 'fake-indexeddb/auto';

import React from 'react';
import { act, render, waitFor } from '@testing-library/react';

import {
  getActiveAccountId,
  getStoredAccounts,
  saveAccounts,
  setActiveAccountId,
  type StoredAccount,
} from '@/lib/accounts';
import {
  snapshotKey,
  identityIssuer,
  setPageLoader,
  decryptText,
  encryptText,
  readToken,
  storeToken,
  tokenStorageKey,
} from '@/lib/identity';
import { MemoryLockManager, installLocks } from '@/lib/identity/testing/locks';
import { UserStore } from '@/lib/storage';

// The Auth0 SDK, mocked over its own local-storage cache the way the real one keeps it: the signed-in user is
// whoever the cache's user entry names, tokens come from the cache, and a refresh needs the cached refresh token.
// Switching accounts must therefore move the right cache in and out for a session to survive a switch.

const mockCache = {
  prefix: '@@auth0spajs@@',
  tokenKey: '@@auth0spajs@@::client::default::openid profile email offline_access',
  userKey: '@@auth0spajs@@::client::@@user@@',
};
const mockRefreshOwners = new Map<string, string>();
let mockMinted = 0;

function mockReadEntry<T>(key: string): T | undefined {
  const raw = localStorage.getItem(key);
  return raw === null ? undefined : (JSON.parse(raw) as T);
}

const mockSdk = {
  getAccessTokenSilently: jest.fn(async (options: { cacheMode?: string }) => {
    const entry = mockReadEntry<{ body: { access_token: string; refresh_token?: string; expires_in: number }; expiresAt: number }>(mockCache.tokenKey);
    if (!entry) throw Object.assign(new Error('Login required'), { error: 'login_required' });
    if (options.cacheMode !== 'off' && entry.expiresAt * 1000 > Date.now()) {
      return { access_token: entry.body.access_token, expires_in: entry.body.expires_in };
    }
    const sub = entry.body.refresh_token ? mockRefreshOwners.get(entry.body.refresh_token) : undefined;
    if (!sub) throw Object.assign(new Error('Unknown or invalid refresh token.'), { error: 'invalid_grant' });
    mockMinted += 1;
    const accessToken = fakeJwt({ sub, exp: Math.floor(Date.now() / 1000) + 3600, n: mockMinted });
    localStorage.setItem(mockCache.tokenKey, JSON.stringify({ ...entry, body: { ...entry.body, access_token: accessToken } }));
    return { access_token: accessToken, expires_in: 3600 };
  }),
  loginWithRedirect: jest.fn(async () => undefined),
  logout: jest.fn(async () => undefined),
};
jest.mock('@auth0/auth0-react', () => ({
  Auth0Provider: ({ children }: { children: React.ReactNode }) => children,
  useAuth0: () => {
    const user = mockReadEntry<{ decodedToken: { user: Record<string, unknown> } }>(mockCache.userKey)?.decodedToken.user;
    return { ...mockSdk, isLoading: false, isAuthenticated: !!user, user };
  },
}));
jest.mock('@/lib/query/IdentityQueryPersistProvider', () => ({
  IdentityQueryPersistProvider: ({ children }: { children: React.ReactNode }) => children,
}));

// eslint-disable-next-line import/first
import { IdentitySwitch } from './IdentitySwitch';
// eslint-disable-next-line import/first
import { freshAuth0Page, probe, Probe, wrap } from './testUtils';

interface Person {
  sub: string;
  email: string;
  uuid: string;
  refreshToken: string;
}
const ALICE: Person = { sub: 'auth0|alice', email: 'alice@example.com', uuid: 'a11ce000-1111-4222-8333-444455556666', refreshToken: 'rt-alice-secret' };
const BOB: Person = { sub: 'auth0|bob', email: 'bob@example.com', uuid: 'b0b00000-1111-4222-8333-444455556666', refreshToken: 'rt-bob-secret' };
const idOf = (p: Person) => `${identityIssuer()}|${p.sub}`;

// The SDK cache of one signed-in person, as the SDK writes it.
function sdkEntries(p: Person): Record<string, string> {
  const accessToken = fakeJwt({ sub: p.sub, exp: Math.floor(Date.now() / 1000) + 3600, who: p.email });
  return {
    [mockCache.tokenKey]: JSON.stringify({
      body: { access_token: accessToken, refresh_token: p.refreshToken, expires_in: 3600, token_type: 'Bearer' },
      expiresAt: Math.floor(Date.now() / 1000) + 3600,
    }),
    [mockCache.userKey]: JSON.stringify({
      id_token: 'id-token',
      decodedToken: { claims: { sub: p.sub }, user: { sub: p.sub, email: p.email, email_verified: true } },
    }),
  };
}

function currentSdkCache(): Record<string, string> {
  const out: Record<string, string> = {};
  for (const key of Object.keys(localStorage)) if (key.startsWith(mockCache.prefix)) out[key] = localStorage.getItem(key)!;
  return out;
}

function putSdkCache(entries: Record<string, string>) {
  for (const key of Object.keys(currentSdkCache())) localStorage.removeItem(key);
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}

const account = (p: Person, lastUsed: number): StoredAccount => ({
  id: idOf(p),
  user: { sub: p.sub, email: p.email, emailVerified: true },
  internalUser: { id: p.uuid, email: p.email },
  lastUsed,
});

let upserts: string[];
let reloads: string[];
let locks: MemoryLockManager;
let aliceCache: Record<string, string>;
let bobCache: Record<string, string>;

beforeEach(() => {
  freshAuth0Page();
  mockSdk.getAccessTokenSilently.mockClear();
  mockSdk.loginWithRedirect.mockClear();
  mockRefreshOwners.clear();
  mockRefreshOwners.set(ALICE.refreshToken, ALICE.sub);
  mockRefreshOwners.set(BOB.refreshToken, BOB.sub);
  aliceCache = sdkEntries(ALICE);
  bobCache = sdkEntries(BOB);
  reloads = [];
  setPageLoader((path) => reloads.push(path));
  locks = new MemoryLockManager();
  installLocks(locks);
  // The service answers the upsert with the person the bearer token names.
  upserts = [];
  global.fetch = jest.fn(async (url: string, init: RequestInit = {}) => {
    const auth = String((init.headers as Record<string, string> | undefined)?.Authorization ?? '');
    const sub = JSON.parse(Buffer.from(auth.replace('Bearer ', '').split('.')[1] ?? '', 'base64url').toString() || '{}').sub;
    if (String(url).endsWith('/api/v1/users') && init.method === 'PUT') upserts.push(sub);
    const person = [ALICE, BOB].find((p) => p.sub === sub);
    const body = person ? { success: true, user: { id: person.uuid, email: person.email } } : { detail: 'unauthorised' };
    return { status: person ? 200 : 401, text: async () => JSON.stringify(body) } as Response;
  }) as unknown as typeof fetch;
});
afterEach(() => {
  setPageLoader(null);
  installLocks(undefined);
});

// Alice is signed in and active; Bob was signed in earlier and his SDK cache sits in his snapshot (or, for the
// failure cases, the snapshot given).
async function twoAccounts(bobSnapshot: 'saved' | 'none' | string) {
  saveAccounts([account(ALICE, 2), account(BOB, 1)]);
  setActiveAccountId(idOf(ALICE));
  UserStore.setItem({ id: ALICE.uuid, email: ALICE.email });
  if (bobSnapshot === 'saved') localStorage.setItem(snapshotKey(idOf(BOB)), await encryptText(JSON.stringify(bobCache)));
  else if (bobSnapshot !== 'none') localStorage.setItem(snapshotKey(idOf(BOB)), bobSnapshot);
  putSdkCache(aliceCache);
}

let page: ReturnType<typeof render> | undefined;
// A page load: the previous page (if any) is gone, the app starts from what storage holds.
async function loadPage(expectSignedIn: boolean) {
  page?.unmount();
  probe.seen = undefined;
  page = render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
  await waitFor(() => expect(expectSignedIn ? probe.seen?.isInitialized : probe.seen !== undefined).toBe(true), { timeout: 5000 });
}
afterEach(() => {
  page?.unmount();
  page = undefined;
});

async function switchTo(p: Person) {
  reloads = [];
  await act(async () => probe.seen!.switchAccount(idOf(p)));
  expect(probe.seen!.switchAccountError).toBeNull();
  expect(reloads).toEqual(['/']);
  expect(getActiveAccountId()).toBe(idOf(p));
}

async function snapshotOf(p: Person): Promise<Record<string, string> | null> {
  const raw = localStorage.getItem(snapshotKey(idOf(p)));
  return raw === null ? null : (JSON.parse(await decryptText(raw)) as Record<string, string>);
}

describe('switching Auth0 accounts', () => {
  test('A → B → A: each account comes back with its own SDK session, no new sign-in, snapshots encrypted', async () => {
    await twoAccounts('saved');
    await loadPage(true);
    expect(probe.seen!.user).toMatchObject({ sub: ALICE.sub });
    expect(upserts).toEqual([ALICE.sub]);

    await switchTo(BOB);
    expect(locks.requested).toContain('corvessa_sdk_session:exclusive');
    // Alice's cache went into her snapshot, Bob's came back in its place.
    expect(await snapshotOf(ALICE)).toEqual(aliceCache);
    expect(currentSdkCache()).toEqual(bobCache);
    expect(UserStore.getItem()).toEqual({ id: BOB.uuid, email: BOB.email });

    await loadPage(true);
    expect(probe.seen!.user).toMatchObject({ sub: BOB.sub });
    expect(upserts).toEqual([ALICE.sub, BOB.sub]);

    await switchTo(ALICE);
    expect(currentSdkCache()).toEqual(aliceCache);
    expect(await snapshotOf(BOB)).toEqual(bobCache);
    await loadPage(true);
    expect(probe.seen!.user).toMatchObject({ sub: ALICE.sub });
    expect(upserts).toEqual([ALICE.sub, BOB.sub, ALICE.sub]);
    // Her refresh token came back too: a forced refresh works without signing in.
    const forced = await act(async () => probe.seen!.getAccessToken(true));
    expect(JSON.parse(Buffer.from(String(forced).split('.')[1], 'base64url').toString())).toMatchObject({ sub: ALICE.sub });
    expect(mockSdk.loginWithRedirect).not.toHaveBeenCalled();

    // No snapshot holds a token or a refresh token in the clear.
    const secrets = [ALICE, BOB].flatMap((p) => [p.refreshToken, p.email]);
    for (const p of [ALICE, BOB]) {
      const raw = localStorage.getItem(snapshotKey(idOf(p)))!;
      expect(raw).toMatch(/^[A-Za-z0-9+/]+=*$/);
      for (const secret of [...secrets, 'access_token', 'refresh_token']) expect(raw).not.toContain(secret);
    }
  });

  test.each([
    ['no snapshot', 'none'],
    ['a snapshot that does not decrypt', Buffer.from('x'.repeat(48)).toString('base64')],
    ['a snapshot that is not base64 at all', '%%not-a-snapshot%%'],
  ])('B with %s: it is dropped, B starts signed out without A’s session, and A is kept for later', async (_case, bobSnapshot) => {
    await twoAccounts(bobSnapshot);
    await loadPage(true);

    await switchTo(BOB);
    expect(localStorage.getItem(snapshotKey(idOf(BOB)))).toBeNull();
    expect(currentSdkCache()).toEqual({});
    expect(await snapshotOf(ALICE)).toEqual(aliceCache);

    await loadPage(false);
    expect(probe.seen!.isAuthenticated).toBe(false);
    expect(probe.seen!.user).toBeNull();
    expect(upserts).toEqual([ALICE.sub]);

    // Alice's session was not lost with it.
    await switchTo(ALICE);
    expect(currentSdkCache()).toEqual(aliceCache);
    await loadPage(true);
    expect(probe.seen!.user).toMatchObject({ sub: ALICE.sub });
    expect(mockSdk.loginWithRedirect).not.toHaveBeenCalled();
  });

  test("a snapshot under B's name holding someone else's session is dropped, not restored", async () => {
    const carol: Person = { sub: 'auth0|carol', email: 'carol@example.com', uuid: 'c0000000-1111-4222-8333-444455556666', refreshToken: 'rt-carol' };
    await twoAccounts(await encryptText(JSON.stringify(sdkEntries(carol))));
    await loadPage(true);

    await switchTo(BOB);
    expect(localStorage.getItem(snapshotKey(idOf(BOB)))).toBeNull();
    expect(currentSdkCache()).toEqual({});
  });

  test('a fresh sign-in into a stored account keeps the fresh session over that account’s older snapshot', async () => {
    await twoAccounts('saved');
    await loadPage(true);
    // Bob signs in again on this page (his old refresh token no longer works); the SDK cache now holds him.
    const freshBob = sdkEntries({ ...BOB, refreshToken: 'rt-bob-fresh' });
    mockRefreshOwners.set('rt-bob-fresh', BOB.sub);
    mockRefreshOwners.delete(BOB.refreshToken);
    putSdkCache(freshBob);

    await switchTo(BOB);
    expect(currentSdkCache()).toEqual(freshBob);
    expect(await snapshotOf(BOB)).toEqual(freshBob);
    await loadPage(true);
    const forced = await act(async () => probe.seen!.getAccessToken(true));
    expect(JSON.parse(Buffer.from(String(forced).split('.')[1], 'base64url').toString())).toMatchObject({ sub: BOB.sub });
    expect(getStoredAccounts().map((a) => a.id)).toEqual([idOf(ALICE), idOf(BOB)]);
  });

  test('an unknown account id changes nothing: the error is kept and the current session stays', async () => {
    await twoAccounts('saved');
    await loadPage(true);
    await act(async () => probe.seen!.switchAccount(`${identityIssuer()}|auth0|nobody`));
    expect((probe.seen!.switchAccountError as Error).message).toBe(`Account ${identityIssuer()}|auth0|nobody not found`);
    expect(currentSdkCache()).toEqual(aliceCache);
    expect(getActiveAccountId()).toBe(idOf(ALICE));
    expect(reloads).toEqual([]);
  });

  test('removing an account removes its snapshot and token, and leaves the others', async () => {
    await twoAccounts('saved');
    await storeToken(idOf(BOB), { accessToken: fakeJwt({ sub: BOB.sub }), expiresAt: Date.now() + 3_600_000 });
    await loadPage(true);
    await act(async () => probe.seen!.switchAccount(idOf(BOB)));
    await loadPage(true);
    await switchTo(ALICE);
    await loadPage(true);
    expect(localStorage.getItem(snapshotKey(idOf(BOB)))).not.toBeNull();

    await act(async () => probe.seen!.removeAccount(idOf(BOB)));
    expect(localStorage.getItem(snapshotKey(idOf(BOB)))).toBeNull();
    expect(localStorage.getItem(tokenStorageKey(idOf(BOB)))).toBeNull();
    expect(getStoredAccounts().map((a) => a.id)).toEqual([idOf(ALICE)]);
    expect(await snapshotOf(ALICE)).toEqual(aliceCache);
    expect(currentSdkCache()).toEqual(aliceCache);
    expect(await readToken(idOf(ALICE))).toBeDefined();
  });
});
