import { fakeJwt } from './testing/env';
import 'fake-indexeddb/auto';

import { FetchError } from '@/lib/api';
import {
  getActiveAccountId,
  getStoredAccounts,
  saveAccounts,
  setActiveAccountId,
  resetAuthTelemetryForTests,
  setAuthTelemetrySink,
  type AuthTelemetryEvent,
} from '@/lib/accounts';

import { auth0LoginParams, createAuth0TokenGetter, startAuth0Login, TOKEN_TIMEOUT_MS, type Auth0Client } from './auth0';
import { resetIdentityConfigurationForTests, setIdentityConfiguration, identityIssuer } from './config';
import { isAddAccountInProgress, resetFlagsForTests } from './flags';
import { readToken, resetTokenStoreForTests, storeToken } from './tokenStore';

const issuer = () => identityIssuer();
const idOf = (sub: string) => `${issuer()}|${sub}`;
const jwt = (sub: string) => fakeJwt({ sub, exp: Math.floor(Date.now() / 1000) + 3600 });

function sdk(overrides: Partial<Auth0Client> = {}): Auth0Client & { getAccessTokenSilently: jest.Mock; loginWithRedirect: jest.Mock } {
  return {
    getAccessTokenSilently: jest.fn(async () => ({ access_token: jwt('auth0|me'), expires_in: 3600 })),
    loginWithRedirect: jest.fn(async () => undefined),
    logout: jest.fn(),
    ...overrides,
  } as never;
}

let reloads: string[];
let online: boolean;
function getter(client: Auth0Client) {
  return createAuth0TokenGetter({ client: () => client, newAccountId: () => undefined, isOnline: () => online, reloadAt: (p) => reloads.push(p) });
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetFlagsForTests();
  resetTokenStoreForTests();
  resetIdentityConfigurationForTests();
  setIdentityConfiguration({ provider: 'auth0' });
  reloads = [];
  online = true;
});

function signedIn(...subs: string[]) {
  saveAccounts(subs.map((sub, i) => ({ id: idOf(sub), user: { sub }, lastUsed: i + 1 })));
  setActiveAccountId(idOf(subs[0]));
}

describe('Auth0 sign-in parameters', () => {
  test.each([
    ['login', {}, {}],
    ['login', { addAccount: true, loginHint: 'a@b.c' }, { prompt: 'login', login_hint: 'a@b.c' }],
    ['login', { inviteToken: 'inv' }, { prompt: 'login', invite_token: 'inv' }],
    ['google', {}, { connection: 'google-oauth2' }],
    ['apple', {}, { connection: 'apple' }],
    ['signup', { loginHint: 'x@y.z' }, { prompt: 'login', screen_hint: 'signup', login_hint: 'x@y.z' }],
  ] as const)('%s with %j adds %j', (kind, options, extra) => {
    expect(auth0LoginParams(kind, options)).toEqual({
      scope: 'openid profile email offline_access',
      redirect_uri: `${window.location.origin}/login`,
      ...extra,
    });
  });

  test('adding an account saves the current snapshot first and a failure clears the flag', async () => {
    signedIn('auth0|me');
    const client = sdk({ loginWithRedirect: jest.fn(async () => Promise.reject(new Error('popup blocked'))) });
    await expect(startAuth0Login(client, 'login', { addAccount: true, returnTo: '/h/1' })).rejects.toThrow('popup blocked');
    expect(isAddAccountInProgress()).toBe(false);
    expect(localStorage.getItem(`@@corvessa_sdk_session@@::${idOf('auth0|me')}`)).not.toBeNull();
    expect((client.loginWithRedirect as jest.Mock).mock.calls[0][0].appState).toEqual({ returnTo: '/h/1' });
  });
});

describe('Auth0 access token', () => {
  test('a stored token of the active account is used without the SDK; one within 60 s of expiry is not', async () => {
    signedIn('auth0|me');
    const client = sdk();
    await storeToken(idOf('auth0|me'), { accessToken: jwt('auth0|me'), expiresAt: Date.now() + 61_000 });
    await getter(client)();
    expect(client.getAccessTokenSilently).not.toHaveBeenCalled();

    await storeToken(idOf('auth0|me'), { accessToken: jwt('auth0|me'), expiresAt: Date.now() + 59_000 });
    await getter(client)();
    expect(client.getAccessTokenSilently).toHaveBeenCalledTimes(1);
    expect(client.getAccessTokenSilently.mock.calls[0][0]).toMatchObject({ cacheMode: 'on', authorizationParams: { scope: 'openid profile email offline_access' } });
    expect((await readToken(idOf('auth0|me')))!.expiresAt).toBeGreaterThan(Date.now() + 3_000_000);
  });

  test('a stored token of another subject counts as none', async () => {
    signedIn('auth0|me');
    const client = sdk();
    await storeToken(idOf('auth0|me'), { accessToken: jwt('auth0|someone'), expiresAt: Date.now() + 3_600_000 });
    await getter(client)();
    expect(client.getAccessTokenSilently).toHaveBeenCalledTimes(1);
  });

  test('concurrent callers share one SDK request; the forced variant asks with the cache off', async () => {
    signedIn('auth0|me');
    const client = sdk();
    const get = getter(client);
    await Promise.all([get(), get(), get()]);
    expect(client.getAccessTokenSilently).toHaveBeenCalledTimes(1);
    await get(true);
    expect(client.getAccessTokenSilently.mock.calls[1][0].cacheMode).toBe('off');
  });

  test.each([
    ['a time-out', 'timeout'],
    ['a network FetchError', new FetchError('offline', { isNetworkError: true })],
    ['the SDK offline type', Object.assign(new Error('x'), { type: 'NO_NETWORK' })],
    ['an a0.network error', Object.assign(new Error('x'), { name: 'a0.network_error' })],
  ])('%s gives null and logs nobody out', async (_what, failure) => {
    signedIn('auth0|me', 'auth0|other');
    jest.useFakeTimers();
    const client = sdk({
      getAccessTokenSilently: jest.fn(() => (failure === 'timeout' ? new Promise(() => undefined) : Promise.reject(failure))) as never,
    });
    const result = getter(client)();
    await jest.advanceTimersByTimeAsync(TOKEN_TIMEOUT_MS + 10);
    await expect(result).resolves.toBeNull();
    jest.useRealTimers();
    expect(getStoredAccounts()).toHaveLength(2);
    expect(reloads).toEqual([]);
  });

  test('a rejected refresh removes the active account and switches to the most recently used other one', async () => {
    signedIn('auth0|me', 'auth0|old', 'auth0|recent');
    const accounts = getStoredAccounts();
    accounts.find((a) => a.id === idOf('auth0|recent'))!.lastUsed = Date.now() + 10;
    saveAccounts(accounts);
    const client = sdk({ getAccessTokenSilently: jest.fn(() => Promise.reject(Object.assign(new Error('x'), { error: 'invalid_grant' }))) as never });
    await expect(getter(client)()).resolves.toBeNull();
    expect(getStoredAccounts().map((a) => a.id)).toEqual([idOf('auth0|old'), idOf('auth0|recent')]);
    expect(getActiveAccountId()).toBe(idOf('auth0|recent'));
    expect(reloads).toEqual(['/']);
  });

  test('a rejected refresh of the last account clears the SDK cache and every snapshot', async () => {
    signedIn('auth0|me');
    localStorage.setItem('@@auth0spajs@@::c::a::openid', '{}');
    localStorage.setItem('@@corvessa_sdk_session@@::x', 'y');
    const client = sdk({ getAccessTokenSilently: jest.fn(() => Promise.reject(new Error('login_required'))) as never });
    await getter(client)();
    expect(getStoredAccounts()).toEqual([]);
    expect(Object.keys(localStorage).filter((k) => k.startsWith('@@'))).toEqual([]);
    expect(reloads).toEqual(['/']);
  });

  test.each([
    ['a rejected refresh', false, Object.assign(new Error('x'), { error: 'invalid_grant' }), 'refresh_rejected', 'web_refresh'],
    ['a forced refresh without credentials', true, Object.assign(new Error('x'), { error: 'missing_refresh_token' }), 'missing_credentials', 'forced_refresh'],
    ['a network failure', false, new FetchError('offline', { isNetworkError: true }), undefined, undefined],
  ])('%s reports the session end once, before the clean-up (or not at all when the session goes on)', async (_what, force, failure, reason, source) => {
    resetAuthTelemetryForTests();
    const events: AuthTelemetryEvent[] = [];
    let listedAtReport = -1;
    setAuthTelemetrySink((e) => {
      events.push(e);
      listedAtReport = getStoredAccounts().length;
    });
    signedIn('auth0|me');
    const client = sdk({ getAccessTokenSilently: jest.fn(() => Promise.reject(failure)) as never });
    await getter(client)(force);
    setAuthTelemetrySink(null);
    if (!reason) {
      expect(events).toEqual([]);
      return;
    }
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject({ message: 'auth.session_end', level: 'warning', tags: { 'auth.reason': reason, 'auth.source': source, 'auth.initiator': 'system' } });
    expect(listedAtReport).toBe(1);
  });

  test('offline, even a rejected refresh logs nobody out', async () => {
    signedIn('auth0|me');
    online = false;
    const client = sdk({ getAccessTokenSilently: jest.fn(() => Promise.reject(new Error('invalid_grant'))) as never });
    await getter(client)();
    expect(getStoredAccounts()).toHaveLength(1);
  });
});
