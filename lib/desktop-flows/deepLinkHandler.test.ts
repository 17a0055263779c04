import { router } from 'expo-router';

import { APP_ORIGINS, APP_SCHEME, setAppNavigator } from '@/lib/platform';

import { startDeepLinkHandler, type DeepLinkBindings } from './deepLinkHandler';

jest.mock('expo-router', () => ({ router: { push: jest.fn(), replace: jest.fn() }, Link: () => null }));
setAppNavigator(router);
jest.mock('@/lib/desktop', () => ({
  ...jest.requireActual('@/lib/desktop'),
  loadDesktopOpener: async () => jest.requireActual('@/lib/desktop/opener'),
}));

const S = `${APP_SCHEME}://`;
const appUrl = APP_ORIGINS[APP_ORIGINS.length - 1];
const opened: string[] = [];

function fakeShell(current: string[] | null = null) {
  let deliver: ((urls: string[]) => void) | undefined;
  const unlisten = jest.fn();
  const bindings: DeepLinkBindings = {
    getCurrent: jest.fn(async () => current),
    onOpenUrl: jest.fn(async (handler) => {
      deliver = handler;
      return unlisten;
    }),
  };
  let now = 1_000_000;
  const clock = { advance: (ms: number) => (now += ms) };
  const stop = startDeepLinkHandler({ load: async () => bindings, now: () => now });
  return { bindings, unlisten, stop, clock, deliver: (urls: string[]) => deliver!(urls) };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  opened.length = 0;
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {
    invoke: async (cmd: string, args: { url: string }) => {
      if (cmd === 'plugin:opener|open_url') opened.push(args.url);
      return null;
    },
  };
});
afterEach(() => {
  delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
  jest.clearAllMocks();
});

test('a launch link replaces the start route; the same link from the event right after is dropped', async () => {
  const shell = fakeShell([`${S}h/abc`]);
  await flush();
  expect(router.replace).toHaveBeenCalledWith('/h/abc');
  shell.clock.advance(500);
  shell.deliver([`${S}h/abc`]);
  expect(router.push).not.toHaveBeenCalled();
  shell.clock.advance(600);
  shell.deliver([`${S}h/abc`]);
  expect(router.push).toHaveBeenCalledWith('/h/abc');
});

test('links that arrive later are pushed, each as its own navigation', async () => {
  const shell = fakeShell(null);
  await flush();
  shell.clock.advance(5000);
  shell.deliver([`${S}h/one`]);
  shell.deliver([`${S}h/two`]);
  expect((router.push as jest.Mock).mock.calls).toEqual([['/h/one'], ['/h/two']]);
  expect(router.replace).not.toHaveBeenCalled();
});

test.each([
  ['a scheme link to the file route', [`${S}f?path=a`], [`${appUrl}/f?path=a`]],
  ['a scheme link to a web-only route', [`${S}connect/slack`], [`${appUrl}/connect/slack`]],
  ['another stage scheme', ['corvessa-preview://h/abc'], []],
  ['the sign-in callback', [`${S}auth/callback?state=s&code=c`], []],
  ['a web link off every origin', ['https://elsewhere.example/h/1'], []],
])('%s is not navigated', async (_name, urls, expected) => {
  const shell = fakeShell();
  await flush();
  shell.clock.advance(5000);
  shell.deliver(urls);
  await flush();
  expect(router.push).not.toHaveBeenCalled();
  expect(opened).toEqual(expected);
});

test('the first link that resolves is navigated, ahead of ones that do not', async () => {
  const shell = fakeShell();
  await flush();
  shell.clock.advance(5000);
  shell.deliver([`${S}connect/x`, `${S}h/second`, `${S}h/third`]);
  await flush();
  expect((router.push as jest.Mock).mock.calls).toEqual([['/h/second']]);
  expect(opened).toEqual([]);
});

test('stopping before anything was read does nothing; stopping while listening starts stops it at once', async () => {
  const shell = fakeShell([`${S}h/abc`]);
  shell.stop();
  await flush();
  expect(router.replace).not.toHaveBeenCalled();
  expect(shell.bindings.onOpenUrl).not.toHaveBeenCalled();

  let ready!: (stop: () => void) => void;
  const unlisten = jest.fn();
  const stop = startDeepLinkHandler({
    load: async () => ({ getCurrent: async () => null, onOpenUrl: () => new Promise((r) => (ready = r)) }),
  });
  await flush();
  stop();
  ready(unlisten);
  await flush();
  expect(unlisten).toHaveBeenCalledTimes(1);
});

test('a failed set-up is logged and nothing more happens', async () => {
  const error = jest.spyOn(console, 'error').mockImplementation(() => {});
  startDeepLinkHandler({ load: async () => Promise.reject(new Error('no bridge')) });
  await flush();
  expect(error).toHaveBeenCalledWith('Deep link setup failed:', expect.any(Error));
  error.mockRestore();
});
