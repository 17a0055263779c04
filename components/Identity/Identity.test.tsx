import '@/lib/identity/testing/env';
import 'fake-indexeddb/auto';

import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';

import { desktopAuthCallbackUri, setDesktopBrowserLoginOpener, useAuthRedirect } from '@/lib/identity';
import { UserStore } from '@/lib/storage';

// The Auth0 SDK's React binding, mocked: no tenant can be reached from here.
const mockSdk = {
  isLoading: false,
  isAuthenticated: true,
  user: { sub: 'auth0|me', email: 'me@example.com', email_verified: true } as Record<string, unknown> | undefined,
  getAccessTokenSilently: jest.fn(),
  loginWithRedirect: jest.fn(async (_options?: { openUrl?: (url: string) => Promise<void> }) => undefined),
  handleRedirectCallback: undefined as undefined | jest.Mock,
  logout: jest.fn(async () => undefined),
};
jest.mock('@auth0/auth0-react', () => ({
  Auth0Provider: ({ children }: { children: React.ReactNode }) => children,
  useAuth0: () => mockSdk,
}));
jest.mock('@/lib/query/IdentityQueryPersistProvider', () => ({
  IdentityQueryPersistProvider: ({ children }: { children: React.ReactNode }) => children,
}));

// eslint-disable-next-line import/first
import { IdentitySwitch } from './IdentitySwitch';
// eslint-disable-next-line import/first
import { freshAuth0Page, probe, Probe, wrap } from './testUtils';
// eslint-disable-next-line import/first, import/no-restricted-paths -- the spy goes on the module that the index re-exports
import * as activate from '@/lib/identity/activate';

// The Auth0 path runs in a deployment that names its tenant; without one nothing can sign in.
jest.mock('@/lib/config', () => {
  const actual = jest.requireActual('@/lib/config');
  return { ...actual, ENV: { ...actual.ENV, auth0Domain: 'tenant.example', auth0ClientId: 'tenantClient0000000000000000000' } };
});



function jwt(sub: string) {
  const part = (v: unknown) => Buffer.from(JSON.stringify(v)).toString('base64url');
  return `${part({ alg: 'none' })}.${part({ sub, exp: Math.floor(Date.now() / 1000) + 3600 })}.x`;
}

let fetchMock: jest.Mock;
// Built once per test, so a comparison never straddles a second boundary of the expiry claim.
let sdkToken: string;
beforeEach(() => {
  sdkToken = jwt('auth0|me');
  freshAuth0Page();
  mockSdk.user = { sub: 'auth0|me', email: 'me@example.com', email_verified: true };
  mockSdk.getAccessTokenSilently = jest.fn(async () => ({ access_token: sdkToken, expires_in: 3600 }));
  mockSdk.loginWithRedirect.mockClear();
  mockSdk.logout.mockClear();
  fetchMock = jest.fn(async () => ({ status: 200, text: async () => JSON.stringify({ success: true, user: { id: '8e0b0f3c-1111-4222-8333-444455556666' } }) }));
  global.fetch = fetchMock;
});

describe('identity switch on Auth0', () => {
  test('initialises the SDK session: token from the SDK, one user upsert, context initialised', async () => {
    render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
    await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
    expect(mockSdk.getAccessTokenSilently).toHaveBeenCalled();
    const upserts = fetchMock.mock.calls.filter(([url, init]) => String(url).endsWith('/api/v1/users') && init.method === 'PUT');
    expect(upserts).toHaveLength(1);
    expect(upserts[0][1].headers.Authorization).toBe(`Bearer ${sdkToken}`);
    expect(UserStore.getItem()).toEqual({ id: '8e0b0f3c-1111-4222-8333-444455556666' });
    expect(localStorage.getItem('browserLegacyAuth')).toMatch(/^\d+:/);
  });

  test('an added sign-in with Google redirects with the right parameters', async () => {
    render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
    await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
    await act(async () => probe.seen!.loginWithGoogle({ returnTo: '/h/1', loginHint: 'x@y.z' }));
    expect(mockSdk.loginWithRedirect).toHaveBeenCalledWith({
      authorizationParams: expect.objectContaining({ connection: 'google-oauth2', login_hint: 'x@y.z', scope: 'openid profile email offline_access' }),
      appState: { returnTo: '/h/1' },
    });
  });

  test('a stored legacy numeric user id logs out through the SDK', async () => {
    UserStore.setItem({ id: '12345' });
    render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
    await waitFor(() => expect(mockSdk.logout).toHaveBeenCalledWith({ logoutParams: { returnTo: window.location.origin } }), { timeout: 5000 });
    expect(UserStore.getItem()).toBeUndefined();
  });
});

describe('desktop Auth0 sign-in', () => {
  const redirect: { seen: boolean[] } = { seen: [] };
  function RedirectProbe() {
    const completing = useAuthRedirect();
    React.useEffect(() => {
      redirect.seen.push(completing);
    }, [completing]);
    return null;
  }
  beforeEach(() => {
    (window as unknown as { __CORVESSA__?: object }).__CORVESSA__ = {};
    redirect.seen = [];
  });
  afterEach(() => {
    delete (window as unknown as { __CORVESSA__?: object }).__CORVESSA__;
    setDesktopBrowserLoginOpener(undefined);
    mockSdk.handleRedirectCallback = undefined;
  });

  test.each([
    ['completes', () => Promise.resolve({})],
    ['fails', () => Promise.reject(new Error('invalid_state'))],
  ])('the redirect flag is set only while the callback URL is handed to the SDK, and cleared when it %s', async (_what, outcome) => {
    render(wrap(<IdentitySwitch><Probe /><RedirectProbe /></IdentitySwitch>));
    await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
    setDesktopBrowserLoginOpener(async () => `${desktopAuthCallbackUri()}?state=s&code=c`);
    let finish!: () => void;
    const callbackDone = new Promise<void>((resolve) => (finish = resolve));
    mockSdk.loginWithRedirect.mockImplementationOnce(async (options) => {
      expect(redirect.seen.at(-1)).toBe(false);
      await options?.openUrl?.('https://tenant.example/authorize');
    });
    mockSdk.handleRedirectCallback = jest.fn(async () => {
      await callbackDone;
      return outcome();
    });
    let login!: Promise<void>;
    act(() => {
      login = probe.seen!.login();
    });
    await waitFor(() => expect(mockSdk.handleRedirectCallback).toHaveBeenCalledWith(`${desktopAuthCallbackUri()}?state=s&code=c`));
    await waitFor(() => expect(redirect.seen.at(-1)).toBe(true));
    await act(async () => {
      finish();
      await login;
    });
    expect(redirect.seen).toEqual([false, true, false]);
  });
});

describe('identity switch failures', () => {
  test('a failed activation shows "Could not finish signing you out" and "Sign in again" retries', async () => {
    const spy = jest.spyOn(activate, 'activateIdentityConfiguration').mockRejectedValueOnce(new Error('quota'));
    render(wrap(<IdentitySwitch><Probe /></IdentitySwitch>));
    await screen.findByText('Could not finish signing you out', undefined, { timeout: 5000 });
    screen.getByText('A previous session could not be removed from this device. Signing in again clears it.');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Sign in again' })));
    await waitFor(() => expect(probe.seen?.isInitialized).toBe(true), { timeout: 5000 });
    expect(spy).toHaveBeenCalledTimes(2);
  });
});
