import { fakeJwt } from '@/lib/identity/testing/env';
import 'fake-indexeddb/auto';

import React from 'react';
import { act, render, waitFor } from '@testing-library/react';

import {
  getActiveAccountId,
  getStoredAccounts,
  saveAccounts,
  setActiveAccountId,
  resetAuthTelemetryForTests,
  setAuthTelemetrySink,
  type AuthTelemetryEvent,
} from '@/lib/accounts';
import {
  commitIdentityConfiguration,
  identityIssuer,
  resetIdentityConfigurationForTests,
  setClientVersionFetcherForTests,
  desktopAuthCallbackUri,
  setDesktopBrowserLoginOpener,
  resetTokenStoreForTests,
  storeToken,
  tokenStorageKey,
  setPageLoader,
  resetWorkOSForTests,
} from '@/lib/identity';
import { hideToast, toastStore } from '@/components/kit/toastStore';
import { UserStore } from '@/lib/storage';

jest.mock('@/lib/query/IdentityQueryPersistProvider', () => ({
  IdentityQueryPersistProvider: ({ children }: { children: React.ReactNode }) => children,
}));

// eslint-disable-next-line import/first
import { IdentitySwitch } from './IdentitySwitch';
// eslint-disable-next-line import/first
import { probe, Probe, wrap } from './testUtils';

const CONFIG = { provider: 'workos' as const, workosClientId: 'client_Desk1' };


let calls: { path: string; body?: string }[];
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetIdentityConfigurationForTests();
  resetTokenStoreForTests();
  resetWorkOSForTests();
  (window as unknown as { __CORVESSA__?: object }).__CORVESSA__ = {};
  setClientVersionFetcherForTests(async () => ({ authProvider: 'workos', workosClientId: CONFIG.workosClientId }));
  calls = [];
  probe.seen = undefined;
  const token = () =>
    fakeJwt({ iss: identityIssuer(CONFIG), sub: 'user_desk', sid: 'session_1', client_id: CONFIG.workosClientId, exp: Math.floor(Date.now() / 1000) + 3600 });
  global.fetch = jest.fn(async (url: string, init: RequestInit = {}) => {
    const path = new URL(url).pathname;
    calls.push({ path, body: init.body as string | undefined });
    const body =
      path === '/user_management/authenticate'
        ? { access_token: token(), refresh_token: 'r-1', user: { email: 'd@example.com', first_name: 'Dee' } }
        : { success: true, user: { id: '0c5e2a1b-1111-4222-8333-444455556666', email: 'd@example.com' } };
    return { status: 200, json: async () => body, text: async () => JSON.stringify(body) } as Response;
  }) as unknown as typeof fetch;
});
afterEach(() => {
  delete (window as unknown as { __CORVESSA__?: object }).__CORVESSA__;
  setDesktopBrowserLoginOpener(undefined);
});

test('a desktop WorkOS sign-in runs the code flow through the system browser and initialises the session', async () => {
  let authorize = '';
  setDesktopBrowserLoginOpener(async (url) => {
    authorize = url;
    return `${desktopAuthCallbackUri()}?state=${new URL(url).searchParams.get('state')}&code=c-1`;
  });
  render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
  await waitFor(() => expect(probe.seen).toBeDefined(), { timeout: 5000 });
  expect(probe.seen!.isAuthenticated).toBe(false);

  await act(async () => probe.seen!.login({ returnTo: '/h/room-1' }));
  expect(new URL(authorize).searchParams.get('client_id')).toBe(CONFIG.workosClientId);
  await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
  expect(probe.seen!.user).toMatchObject({ sub: 'user_desk', email: 'd@example.com', name: 'Dee' });
  expect(getActiveAccountId()).toBe(`${identityIssuer(CONFIG)}|user_desk`);
  expect(calls.filter((c) => c.path === '/api/v1/users')).toHaveLength(1);
  expect(window.location.pathname).toBe('/h/room-1');
  await expect(probe.seen!.getAccessToken()).resolves.toMatch(/\./);
});

test('a refused callback leaves the session signed out and shows the desktop sign-in failure', async () => {
  render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
  await waitFor(() => expect(probe.seen).toBeDefined(), { timeout: 5000 });
  const opened = jest.fn();
  setDesktopBrowserLoginOpener(async (url) => {
    opened(url);
    return `${desktopAuthCallbackUri()}?state=not-ours&code=c-1`;
  });
  await act(async () => probe.seen!.login());
  expect(opened).toHaveBeenCalledTimes(1);
  expect(probe.seen!.isAuthenticated).toBe(false);
  expect(calls.some((c) => c.path === '/user_management/authenticate')).toBe(false);
  expect(toastStore.list()).toMatchObject([{ type: 'error', title: 'Sign-in failed', message: 'Could not complete browser sign-in. Please try again.' }]);
  act(() => hideToast());
});

test('on focus, an account list emptied by another tab signs this one out and ends its WorkOS session', async () => {
  setDesktopBrowserLoginOpener(async (url) => `${desktopAuthCallbackUri()}?state=${new URL(url).searchParams.get('state')}&code=c-1`);
  render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
  await waitFor(() => expect(probe.seen).toBeDefined(), { timeout: 5000 });
  await act(async () => probe.seen!.login());
  await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
  expect(getStoredAccounts()).toHaveLength(1);

  // A focus while the list still holds this account changes nothing.
  await act(async () => void window.dispatchEvent(new Event('focus')));
  expect(calls.some((c) => c.path === '/api/v1/auth-sessions/logout')).toBe(false);

  saveAccounts([]);
  await act(async () => void window.dispatchEvent(new Event('focus')));
  await waitFor(() => expect(calls.some((c) => c.path === '/api/v1/auth-sessions/logout')).toBe(true), { timeout: 5000 });
  await waitFor(() => expect(getActiveAccountId()).toBeUndefined(), { timeout: 5000 });
});

describe('starting with a stored account and no token to be had', () => {
  const accountId = () => `${identityIssuer(CONFIG)}|user_desk`;
  async function storedSession(expiresAt: number) {
    commitIdentityConfiguration(CONFIG);
    saveAccounts([{ id: accountId(), user: { sub: 'user_desk', email: 'd@example.com' }, lastUsed: 1 }]);
    setActiveAccountId(accountId());
    UserStore.setItem({ id: '0c5e2a1b-1111-4222-8333-444455556666', email: 'd@example.com' });
    const accessToken = fakeJwt({ iss: identityIssuer(CONFIG), sub: 'user_desk', sid: 'session_1', client_id: CONFIG.workosClientId, exp: Math.floor(expiresAt / 1000) });
    await storeToken(accountId(), { accessToken, refreshToken: 'r-1', expiresAt });
    global.fetch = jest.fn(async () => {
      throw new TypeError('Failed to fetch');
    }) as unknown as typeof fetch;
  }
  afterEach(() => jest.restoreAllMocks());

  test.each([
    ['offline with the cached profile', false, true, true],
    ['offline without a cached profile', false, false, false],
    ['online with an expired token', true, true, false],
  ])('%s', async (_what, online, cachedProfile, served) => {
    await storedSession(Date.now() - 1000);
    if (!cachedProfile) UserStore.removeItem();
    jest.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
    render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
    await waitFor(() => expect(probe.seen?.isLoading === false && (probe.seen.isInitialized || probe.seen.networkError)).toBeTruthy(), { timeout: 5000 });
    expect(probe.seen!.user).toMatchObject({ sub: 'user_desk' });
    expect(probe.seen!.isInitialized).toBe(served);
    expect(!!probe.seen!.networkError).toBe(!served);
    expect(getActiveAccountId()).toBe(accountId());
  });
});

describe('the token getter when a refresh fails', () => {
  const accountId = () => `${identityIssuer(CONFIG)}|user_desk`;
  const otherId = () => `${identityIssuer(CONFIG)}|user_other`;
  const tokenFor = (expiresAt: number) =>
    fakeJwt({ iss: identityIssuer(CONFIG), sub: 'user_desk', sid: 'session_1', client_id: CONFIG.workosClientId, exp: Math.floor(expiresAt / 1000) });
  let reloads: string[];
  let events: AuthTelemetryEvent[];
  let cleanup: jest.Mock;

  // Signed in and initialised with a fresh token; then the stored token is put near or past its expiry and the
  // token endpoint starts failing as the case says.
  async function signedIn(withOtherAccount: boolean) {
    commitIdentityConfiguration(CONFIG);
    const accounts = [{ id: accountId(), user: { sub: 'user_desk', email: 'd@example.com' }, lastUsed: 1 }];
    if (withOtherAccount) accounts.push({ id: otherId(), user: { sub: 'user_other', email: 'o@example.com' }, lastUsed: 2 });
    saveAccounts(accounts);
    setActiveAccountId(accountId());
    const fresh = Date.now() + 3_600_000;
    await storeToken(accountId(), { accessToken: tokenFor(fresh), refreshToken: 'r-1', expiresAt: fresh });
    render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
    await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
    cleanup = jest.fn();
    probe.seen!.addPreLogoutCleanup('test', cleanup);
  }

  beforeEach(() => {
    reloads = [];
    events = [];
    setPageLoader((path) => reloads.push(path));
    resetAuthTelemetryForTests();
    setAuthTelemetrySink((event) => events.push(event));
  });
  afterEach(() => {
    setPageLoader(null);
    setAuthTelemetrySink(null);
    jest.restoreAllMocks();
  });

  type Reply = 'throws' | { status: number; body: Record<string, unknown> };
  function failAuthenticate(reply: Reply) {
    const base = global.fetch as jest.Mock;
    global.fetch = jest.fn(async (url: string, init?: RequestInit) => {
      if (new URL(url).pathname !== '/user_management/authenticate') return base(url, init);
      calls.push({ path: '/user_management/authenticate', body: init?.body as string | undefined });
      if (reply === 'throws') throw new TypeError('Failed to fetch');
      return { status: reply.status, json: async () => reply.body, text: async () => JSON.stringify(reply.body) } as Response;
    }) as unknown as typeof fetch;
  }

  const REFRESH_FAILED = 'Unable to refresh your session. Please try again.';
  const SOON = 10_000; // inside the 30 s refresh window, still valid
  const EXPIRED = -1_000;

  test.each([
    // case, online, reply, stored token expires in, forced, token back, network error shown
    ['offline: no error, nobody signed out', false, 'throws', EXPIRED, false, false, false],
    ['offline with a still valid token: that token', false, 'throws', SOON, false, true, false],
    ['network failure with a still valid token: that token', true, 'throws', SOON, false, true, false],
    ['network failure, token expired: the network error', true, 'throws', EXPIRED, false, false, true],
    ['5xx, token expired: the network error', true, { status: 503, body: { error: 'server_error' } }, EXPIRED, false, false, true],
    ['5xx on a forced refresh: the stored token is not used', true, { status: 500, body: {} }, SOON, true, false, true],
    ['a 4xx that does not end the session: the network error', true, { status: 400, body: { error: 'invalid_request' } }, EXPIRED, false, false, true],
  ] as const)('%s', async (_case, online, reply, expiresIn, force, tokenBack, errorShown) => {
    await signedIn(false);
    const expiresAt = Date.now() + expiresIn;
    await storeToken(accountId(), { accessToken: tokenFor(expiresAt), refreshToken: 'r-1', expiresAt });
    failAuthenticate(reply as Reply);
    jest.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
    calls = [];

    let token: string | null = 'unset';
    await act(async () => {
      token = await probe.seen!.getAccessToken(force);
    });

    expect(calls.filter((c) => c.path === '/user_management/authenticate')).toHaveLength(1);
    expect(token).toBe(tokenBack ? tokenFor(expiresAt) : null);
    expect((probe.seen!.networkError as Error | null)?.message ?? null).toBe(errorShown ? REFRESH_FAILED : null);
    // The session goes on: account, user and stored token stay, nothing reloads, nothing is reported.
    expect(getStoredAccounts().map((a) => a.id)).toEqual([accountId()]);
    expect(getActiveAccountId()).toBe(accountId());
    expect(probe.seen!.user).toMatchObject({ sub: 'user_desk' });
    expect(UserStore.getItem()).toBeDefined();
    expect(cleanup).not.toHaveBeenCalled();
    expect(reloads).toEqual([]);
    expect(events).toEqual([]);
  });

  test.each([
    ['invalid_grant', { error: 'invalid_grant' }],
    ['session_revoked given as a code', { code: 'session_revoked' }],
  ])('%s on the only account: its session ends, the pre-logout clean-up runs, the user goes to /login', async (_case, body) => {
    await signedIn(false);
    const expiresAt = Date.now() + EXPIRED;
    await storeToken(accountId(), { accessToken: tokenFor(expiresAt), refreshToken: 'r-1', expiresAt });
    failAuthenticate({ status: 400, body });

    let token: string | null = 'unset';
    await act(async () => {
      token = await probe.seen!.getAccessToken();
    });

    expect(token).toBeNull();
    expect(cleanup).toHaveBeenCalledTimes(1);
    expect(getStoredAccounts()).toEqual([]);
    expect(UserStore.getItem()).toBeUndefined();
    expect(localStorage.getItem(tokenStorageKey(accountId()))).toBeNull();
    expect(probe.seen!.user).toBeNull();
    expect(probe.seen!.networkError).toBeNull();
    expect(reloads).toEqual(['/login']);
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject({ message: 'auth.session_end', tags: { 'auth.source': 'desktop_refresh', 'auth.initiator': 'system' } });
  });

  test('invalid_grant with another account stored: that account becomes active and the page reloads at /', async () => {
    await signedIn(true);
    const expiresAt = Date.now() + EXPIRED;
    await storeToken(accountId(), { accessToken: tokenFor(expiresAt), refreshToken: 'r-1', expiresAt });
    failAuthenticate({ status: 400, body: { error: 'invalid_grant' } });

    await act(async () => {
      await expect(probe.seen!.getAccessToken(true)).resolves.toBeNull();
    });

    expect(getStoredAccounts().map((a) => a.id)).toEqual([otherId()]);
    expect(getActiveAccountId()).toBe(otherId());
    expect(localStorage.getItem(tokenStorageKey(accountId()))).toBeNull();
    expect(cleanup).not.toHaveBeenCalled();
    expect(reloads).toEqual(['/']);
    expect(events[0]).toMatchObject({ tags: { 'auth.reason': 'refresh_rejected', 'auth.source': 'forced_refresh' } });
  });
});
