import { DesktopLoginCancelledError } from '@/lib/identity';
import { DESKTOP_AUTH_CALLBACK_URI } from '@/lib/platform';

import {
  cancelDesktopLogin,
  desktopBrowserStartUrl,
  isDesktopLoginPending,
  openDesktopBrowserLogin,
  setDesktopLoginBindingsForTests,
  subscribeToDesktopLogin,
  DESKTOP_LOGIN_TIMEOUT_MS,
} from './browserLogin';

const AUTHORIZE = 'http://127.0.0.1:3000/user_management/authorize?client_id=client_local&state=abc&code_challenge=x';
const CB = DESKTOP_AUTH_CALLBACK_URI;

function fakeShell() {
  const shell = {
    opened: [] as string[],
    unlisten: jest.fn(),
    deliver: (_urls: string[]) => {},
  };
  setDesktopLoginBindingsForTests(async () => ({
    onOpenUrl: async (handler) => {
      shell.deliver = handler;
      return shell.unlisten;
    },
    openUrl: async (url) => {
      shell.opened.push(url);
    },
  }));
  return shell;
}

const flush = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  cancelDesktopLogin();
  setDesktopLoginBindingsForTests(undefined);
  jest.useRealTimers();
});

test('opens the start page in the browser and completes with the first matching callback of a batch', async () => {
  const shell = fakeShell();
  const changes = jest.fn();
  const unsubscribe = subscribeToDesktopLogin(() => changes(isDesktopLoginPending()));
  const result = openDesktopBrowserLogin(AUTHORIZE);
  await flush();
  expect(shell.opened).toEqual([desktopBrowserStartUrl(AUTHORIZE)]);
  const start = new URL(shell.opened[0]);
  expect(start.pathname).toBe('/login');
  const fragment = new URLSearchParams(start.hash.slice(1));
  expect(fragment.get('desktop_authorize')).toBe(AUTHORIZE);
  expect(fragment.get('desktop_scheme')).toBe(CB.split('://')[0]);

  shell.deliver([`${CB}?state=wrong&code=1`, `${CB}?state=abc&code=first`, `${CB}?state=abc&code=second`]);
  shell.deliver([`${CB}?state=abc&code=third`]);
  await expect(result).resolves.toBe(`${CB}?state=abc&code=first`);
  expect(shell.unlisten).toHaveBeenCalledTimes(1);
  expect(changes.mock.calls).toEqual([[true], [false]]);
  expect(isDesktopLoginPending()).toBe(false);
  unsubscribe();
});

test.each([
  ['another state', `${CB}?state=abd&code=c`],
  ['two states', `${CB}?state=abc&state=abc&code=c`],
  ['no code and no error', `${CB}?state=abc`],
  ['a fragment', `${CB}?state=abc&code=c#x`],
  ['an empty fragment', `${CB}?state=abc&code=c#`],
  ['user info', CB.replace('://', '://u:p@') + '?state=abc&code=c'],
  ['another path', CB.replace('/callback', '/workos') + '?state=abc&code=c'],
  ['another scheme', 'corvessa-other://auth/callback?state=abc&code=c'],
  ['no URL at all', 'not a url'],
])('a callback with %s is ignored and the sign-in keeps waiting', async (_name, link) => {
  const shell = fakeShell();
  const result = openDesktopBrowserLogin(AUTHORIZE);
  const outcome = jest.fn();
  result.then(outcome, outcome);
  await flush();
  shell.deliver([link]);
  await flush();
  expect(outcome).not.toHaveBeenCalled();
  shell.deliver([`${CB}?state=abc&error=access_denied&error_description=no`]);
  await expect(result).resolves.toBe(`${CB}?state=abc&error=access_denied&error_description=no`);
});

test.each([
  ['no state', 'https://idp.example/authorize?client_id=x', 'The sign-in request has no state.'],
  ['an empty state', 'https://idp.example/authorize?state=', 'The sign-in request has no state.'],
  ['no URL', '::', 'The sign-in request has no state.'],
])('an authorize URL with %s is refused', async (_name, url, message) => {
  fakeShell();
  await expect(openDesktopBrowserLogin(url)).rejects.toThrow(message);
  expect(isDesktopLoginPending()).toBe(false);
});

test('a second sign-in is refused while one is pending', async () => {
  fakeShell();
  const first = openDesktopBrowserLogin(AUTHORIZE);
  await expect(openDesktopBrowserLogin(AUTHORIZE)).rejects.toThrow('A sign-in is already in progress.');
  cancelDesktopLogin();
  await expect(first).rejects.toBeInstanceOf(DesktopLoginCancelledError);
});

test('cancelling rejects with the cancelled error and stops listening', async () => {
  const shell = fakeShell();
  const result = openDesktopBrowserLogin(AUTHORIZE);
  await flush();
  cancelDesktopLogin();
  await expect(result).rejects.toThrow('Sign-in cancelled.');
  expect(shell.unlisten).toHaveBeenCalledTimes(1);
  expect(isDesktopLoginPending()).toBe(false);
});

test('cancelled before the bindings load: the browser is never opened and the late listener is stopped', async () => {
  const shell = fakeShell();
  const result = openDesktopBrowserLogin(AUTHORIZE);
  cancelDesktopLogin();
  await expect(result).rejects.toBeInstanceOf(DesktopLoginCancelledError);
  await flush();
  expect(shell.opened).toEqual([]);
});

test('times out after 300 s', async () => {
  jest.useFakeTimers();
  const shell = fakeShell();
  const result = openDesktopBrowserLogin(AUTHORIZE);
  const outcome = jest.fn();
  result.catch(outcome);
  await jest.advanceTimersByTimeAsync(DESKTOP_LOGIN_TIMEOUT_MS - 1);
  expect(outcome).not.toHaveBeenCalled();
  await jest.advanceTimersByTimeAsync(1);
  expect(outcome).toHaveBeenCalledWith(new Error('Sign-in timed out. Please try again.'));
  expect(shell.unlisten).toHaveBeenCalledTimes(1);
  expect(isDesktopLoginPending()).toBe(false);
});

test('a failure to open the browser fails the sign-in', async () => {
  setDesktopLoginBindingsForTests(async () => ({
    onOpenUrl: async () => () => {},
    openUrl: async () => Promise.reject(new Error('Could not open')),
  }));
  await expect(openDesktopBrowserLogin(AUTHORIZE)).rejects.toThrow('Could not open');
  expect(isDesktopLoginPending()).toBe(false);
});
