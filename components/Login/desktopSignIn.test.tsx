import '@/lib/identity/testing/env';
import 'fake-indexeddb/auto';

import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';

import { DesktopBrowserLoginPrompt } from '@/components/Desktop/DesktopBrowserLoginPrompt';
import { hideToast, toastStore } from '@/components/kit/toastStore';
import { cancelDesktopLogin, isDesktopLoginPending, openDesktopBrowserLogin, setDesktopLoginBindingsForTests } from '@/lib/desktop-flows';
import {
  desktopAuthCallbackUri,
  resetIdentityConfigurationForTests,
  resetTokenStoreForTests,
  resetWorkOSForTests,
  setClientVersionFetcherForTests,
  setDesktopBrowserLoginOpener,
} from '@/lib/identity';
import { installMatchMedia } from '@/lib/theme/testing/media';

jest.mock('@/lib/query/IdentityQueryPersistProvider', () => ({
  IdentityQueryPersistProvider: ({ children }: { children: React.ReactNode }) => children,
}));

// eslint-disable-next-line import/first
import { IdentitySwitch } from '@/components/Identity/IdentitySwitch';
// eslint-disable-next-line import/first
import { wrap } from '@/components/Identity/testUtils';
// eslint-disable-next-line import/first
import { SignInCard } from './SignInCard';

// Every way a desktop browser sign-in can end gives the sign-in buttons back, and only a failure says so.

const CLIENT_ID = 'client_Desk1';
const FAILED = { type: 'error', title: 'Sign-in failed', message: 'Could not complete browser sign-in. Please try again.' };

let deliver: ((urls: string[]) => void) | undefined;
let openUrl: jest.Mock<Promise<void>, [string]>;
let authenticate: () => { status: number; body: unknown };

beforeAll(installMatchMedia);
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetIdentityConfigurationForTests();
  resetTokenStoreForTests();
  resetWorkOSForTests();
  (window as unknown as { __CORVESSA__?: object }).__CORVESSA__ = {};
  setClientVersionFetcherForTests(async () => ({ authProvider: 'workos', workosClientId: CLIENT_ID }));
  setDesktopBrowserLoginOpener(openDesktopBrowserLogin);
  deliver = undefined;
  openUrl = jest.fn(async (_url: string) => undefined);
  setDesktopLoginBindingsForTests(async () => ({
    onOpenUrl: async (handler) => {
      deliver = handler;
      return () => {
        deliver = undefined;
      };
    },
    openUrl,
  }));
  authenticate = () => ({ status: 400, body: { error: 'invalid_grant' } });
  global.fetch = jest.fn(async (url: string) => {
    const reply = new URL(url).pathname === '/user_management/authenticate' ? authenticate() : { status: 500, body: {} };
    return { status: reply.status, ok: reply.status < 300, json: async () => reply.body, text: async () => JSON.stringify(reply.body) } as Response;
  }) as unknown as typeof fetch;
});
afterEach(() => {
  cancelDesktopLogin();
  act(() => hideToast());
  jest.useRealTimers();
  delete (window as unknown as { __CORVESSA__?: object }).__CORVESSA__;
  setDesktopBrowserLoginOpener(undefined);
  setDesktopLoginBindingsForTests(undefined);
});

const buttons = () => ['Continue with Google', 'Continue with Apple', 'Continue with Email'].map((name) => screen.queryByRole('button', { name }));
const signingIn = () => screen.queryByRole('button', { name: 'Signing in...' });
const enabled = () => buttons().every((b) => b !== null && b.getAttribute('aria-disabled') !== 'true');

function stateOfStartUrl(): string {
  const start = new URL(openUrl.mock.calls[0][0]);
  const authorize = new URLSearchParams(start.hash.slice(1)).get('desktop_authorize')!;
  return new URL(authorize).searchParams.get('state')!;
}

async function startEmailSignIn(): Promise<void> {
  render(
    wrap(
      <IdentitySwitch>
        <SignInCard />
        <DesktopBrowserLoginPrompt />
      </IdentitySwitch>,
    ),
  );
  const email = await screen.findByRole('button', { name: 'Continue with Email' }, { timeout: 5000 });
  fireEvent.click(email);
  await waitFor(() => expect(openUrl).toHaveBeenCalledTimes(1));
  expect(signingIn()).not.toBeNull();
  expect(enabled()).toBe(false);
}

type Ending = [name: string, end: () => Promise<void> | void, failure: boolean];
const endings: Ending[] = [
  [
    'cancel from the prompt',
    () => {
      fireEvent.click(screen.getByRole('button', { name: 'Cancel sign-in' }));
    },
    false,
  ],
  ['the browser hands back an error', () => deliver!([`${desktopAuthCallbackUri()}?state=${stateOfStartUrl()}&error=access_denied`]), true],
  ['the code exchange is refused', () => deliver!([`${desktopAuthCallbackUri()}?state=${stateOfStartUrl()}&code=c-1`]), true],
  [
    'the code exchange is temporarily unavailable',
    () => {
      authenticate = () => ({ status: 503, body: {} });
      deliver!([`${desktopAuthCallbackUri()}?state=${stateOfStartUrl()}&code=c-1`]);
    },
    true,
  ],
];

describe('every ending of a desktop sign-in gives the buttons back', () => {
  it.each(endings)('%s', async (_, end, failure) => {
    await startEmailSignIn();
    await act(async () => end());
    await waitFor(() => expect(enabled()).toBe(true), { timeout: 5000 });
    expect(signingIn()).toBeNull();
    expect(isDesktopLoginPending()).toBe(false);
    expect(screen.queryByText('Continue sign-in in your browser')).toBeNull();
    expect(toastStore.list()).toMatchObject(failure ? [FAILED] : []);
  });

  it('the system browser cannot be opened', async () => {
    openUrl.mockRejectedValueOnce(new Error('xdg-open: no method available'));
    render(wrap(<IdentitySwitch><SignInCard /></IdentitySwitch>));
    fireEvent.click(await screen.findByRole('button', { name: 'Continue with Email' }, { timeout: 5000 }));
    await waitFor(() => expect(toastStore.list()).toMatchObject([FAILED]), { timeout: 5000 });
    expect(enabled()).toBe(true);
    expect(isDesktopLoginPending()).toBe(false);
  });

  it('the browser never hands back: the time-out ends it', async () => {
    await startEmailSignIn();
    jest.useFakeTimers({ doNotFake: ['queueMicrotask', 'nextTick'] });
    // The wait began under real timers; a fresh attempt runs its 300 s timer on the fake clock.
    await act(async () => cancelDesktopLogin());
    await waitFor(() => expect(enabled()).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: 'Continue with Google' }));
    await waitFor(() => expect(openUrl).toHaveBeenCalledTimes(2));
    expect(signingIn()).not.toBeNull();
    await act(async () => {
      jest.advanceTimersByTime(300000);
    });
    jest.useRealTimers();
    await waitFor(() => expect(enabled()).toBe(true), { timeout: 5000 });
    expect(toastStore.list()).toMatchObject([FAILED]);
  });

  it('a card that goes away mid-way leaves nothing behind, and one shown again waits for the sign-in in progress', async () => {
    const errors = jest.spyOn(console, 'error');
    const view = render(
      wrap(
        <IdentitySwitch>
          <SignInCard />
        </IdentitySwitch>,
      ),
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Continue with Email' }, { timeout: 5000 }));
    await waitFor(() => expect(openUrl).toHaveBeenCalledTimes(1));
    view.rerender(wrap(<IdentitySwitch>{null}</IdentitySwitch>));
    view.rerender(wrap(<IdentitySwitch><SignInCard /></IdentitySwitch>));
    expect(signingIn()).toBeNull();
    expect(enabled()).toBe(false);
    await act(async () => cancelDesktopLogin());
    await waitFor(() => expect(enabled()).toBe(true));
    expect(errors).not.toHaveBeenCalledWith(expect.stringContaining('unmounted'), expect.anything());
    errors.mockRestore();
  });
});

describe('a service out of reach at sign-in', () => {
  it('says so on the buttons, opens nothing, and signs in once the service answers again', async () => {
    let reachable = false;
    setClientVersionFetcherForTests(async () => {
      if (!reachable) throw new TypeError('Failed to fetch');
      return { authProvider: 'workos', workosClientId: CLIENT_ID };
    });
    render(wrap(<IdentitySwitch><SignInCard /></IdentitySwitch>));
    await screen.findByText("Can't reach Corvessa. Trying again…", undefined, { timeout: 5000 });
    expect(enabled()).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Continue with Email' }));
    await act(async () => undefined);
    expect(openUrl).not.toHaveBeenCalled();
    expect(signingIn()).toBeNull();

    reachable = true;
    await act(async () => void window.dispatchEvent(new Event('online')));
    await waitFor(() => expect(enabled()).toBe(true), { timeout: 5000 });
    expect(screen.queryByText("Can't reach Corvessa. Trying again…")).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Continue with Email' }));
    await waitFor(() => expect(openUrl).toHaveBeenCalledTimes(1));
    const start = new URL(openUrl.mock.calls[0][0]);
    const authorize = new URL(new URLSearchParams(start.hash.slice(1)).get('desktop_authorize')!);
    expect(authorize.pathname).toBe('/user_management/authorize');
    expect(authorize.searchParams.get('client_id')).toBe(CLIENT_ID);
  });
});
