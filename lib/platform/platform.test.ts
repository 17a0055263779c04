import { router } from 'expo-router';

import {
  APP_ORIGINS,
  APP_SCHEME,
  EPlatform,
  NATIVE_LINK_ROUTE_SEGMENTS,
  createColdStartDedup,
  getAppSchemeForStage,
  getRunningPlatform,
  isAppLink,
  isExternalUrl,
  normalizeUrl,
  openAppLink,
  openExternalUrl,
  parseAppLink,
  resolveAppHref,
  resolveNonAppWebUrl,
  setAppNavigator,
  tryOpenNativeApp,
} from '.';

jest.mock('expo-router', () => ({ router: { push: jest.fn(), replace: jest.fn() }, Link: () => null }));
setAppNavigator(router);
// jest runs without dynamic import; the loaders hand over the same modules synchronously.
jest.mock('@/lib/desktop', () => ({
  ...jest.requireActual('@/lib/desktop'),
  loadDesktopOpener: async () => jest.requireActual('@/lib/desktop/opener'),
  loadDesktopApp: async () => jest.requireActual('@/lib/desktop/app'),
}));

const opened: string[] = [];
const invoke = jest.fn(async (cmd: string, args?: { url: string }) => {
  if (cmd === 'plugin:opener|open_url') opened.push(args!.url);
  return null;
});

function enterShell() {
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = { invoke, listen: jest.fn(), unlisten: jest.fn(), Channel: class {} };
}
function leaveShell() {
  delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
}
function setUserAgent(ua: string) {
  Object.defineProperty(window.navigator, 'userAgent', { value: ua, configurable: true });
}

const origin = APP_ORIGINS[0];
const appUrl = APP_ORIGINS[APP_ORIGINS.length - 1];

afterEach(() => {
  leaveShell();
  jest.clearAllMocks();
  opened.length = 0;
});

describe('platform', () => {
  test.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15', true, EPlatform.Windows],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', true, EPlatform.MacOS],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', true, EPlatform.MacOS],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', false, EPlatform.Web],
  ])('%s in the shell=%s runs on %s', (ua, inShell, expected) => {
    setUserAgent(ua);
    if (inShell) enterShell();
    expect(getRunningPlatform()).toBe(expected);
  });

  test.each([
    ['production', {}, 'chat.corvessa'],
    ['preview', {}, 'corvessa-preview'],
    ['development', {}, 'corvessachat'],
    ['testing', {}, 'corvessachat'],
    ['anything', {}, 'chat.corvessa'],
    ['preview', { isStorybook: true }, 'corvessa-storybook'],
  ])('stage %s %j has the scheme %s', (stage, options, scheme) => {
    expect(getAppSchemeForStage(stage, options)).toBe(scheme);
  });

  test('native link segments drop the browser-only routes and keep the order', () => {
    expect(NATIVE_LINK_ROUTE_SEGMENTS).toHaveLength(21);
    expect(NATIVE_LINK_ROUTE_SEGMENTS.slice(0, 5)).toEqual(['b', 'compose', 'd', 'error', 'h']);
  });
});

describe('app links', () => {
  const S = `${APP_SCHEME}://`;
  test.each([
    // link, isAppLink, resolveAppHref, resolveNonAppWebUrl
    [`${S}h/abc`, true, '/h/abc', null],
    [`${S}///h/abc?x=1#m`, true, '/h/abc?x=1#m', null],
    [`${S}connect/slack`, false, null, `${appUrl}/connect/slack`],
    [`${S}f?path=x`, false, null, `${appUrl}/f?path=x`],
    [`${origin}?room=1`, true, '/?room=1', null],
    [`${origin}#top`, true, '/#top', null],
    [origin, true, '/', null],
    [`${origin}x/h/abc`, false, null, null],
    [`${origin}/f`, true, '/f', null],
    [`${origin}/connect/x`, false, null, `${origin}/connect/x`],
    [`  ${origin}/h/1  `, true, '/h/1', null],
    ['//corvessa.chat/h/abc', false, null, null],
    ['/h/%2e%2e/settings', true, '/h/%2e%2e/settings', null],
    ['/h/../connect', false, null, `${appUrl}/h/../connect`],
    ['/unknown', false, null, `${appUrl}/unknown`],
    ['/settings/account?oauth_complete=1', true, null, null],
    ['/settings?import_ticket=t', true, null, null],
    [`${S}auth/callback?state=s&code=c`, false, null, null],
    [`${S}auth/workos?code=c`, false, null, null],
    ['corvessa-preview://h/abc', false, null, null],
    ['https://elsewhere.example/h/abc', false, null, null],
    ['', false, null, null],
  ])('%s', (link, appLink, href, web) => {
    expect(isAppLink(link)).toBe(appLink);
    expect(resolveAppHref(link)).toBe(href);
    expect(resolveNonAppWebUrl(link)).toBe(web);
  });

  test('parseAppLink splits the path without normalizing it', () => {
    expect(parseAppLink(`${S}h/a%20b?q=1#x`)).toEqual({ pathname: '/h/a%20b', search: '?q=1', hash: '#x' });
  });

  test('openAppLink navigates or replaces, and refuses other links', () => {
    expect(openAppLink(`${S}h/1`)).toBe(true);
    expect(router.push).toHaveBeenCalledWith('/h/1');
    expect(openAppLink('/h/2', { replace: true })).toBe(true);
    expect(router.replace).toHaveBeenCalledWith('/h/2');
    expect(openAppLink('https://elsewhere.example/')).toBe(false);
    expect(router.push).toHaveBeenCalledTimes(1);
  });

});

describe('external URLs', () => {
  test.each([
    ['//cdn.example.com/x', 'https://cdn.example.com/x', true],
    ['example.com', 'https://example.com', true],
    ['docs.example.co.uk:8443/a?b#c', 'https://docs.example.co.uk:8443/a?b#c', true],
    ['HTTP://Example.com', 'HTTP://Example.com', true],
    ['mailto:a@example.com', 'mailto:a@example.com', false],
    ['-bad.example.com', '-bad.example.com', false],
    ['example.c0m', 'example.c0m', false],
    ['localhost', 'localhost', false],
    ['', '', false],
  ])('%s normalizes to %s (external %s)', (url, normalized, external) => {
    expect(normalizeUrl(url)).toBe(normalized);
    expect(isExternalUrl(url)).toBe(external);
  });

  test('in the shell a link goes through the opener; an app link is navigated instead', async () => {
    enterShell();
    await openExternalUrl('example.com/a');
    expect(opened).toEqual(['https://example.com/a']);
    await openExternalUrl(`${origin}/h/1`);
    expect(router.push).toHaveBeenCalledWith('/h/1');
    await openExternalUrl(`${origin}/h/1`, { forceExternal: true });
    expect(opened).toEqual(['https://example.com/a', `${origin}/h/1`]);
  });

  test('only http, https, mailto and tel leave the client', async () => {
    const open = jest.spyOn(window, 'open').mockImplementation(() => null);
    const warn = jest.spyOn(console, 'warn').mockImplementation(() => {});
    for (const url of ['javascript:alert(1)', 'data:text/html,x', 'file:///etc/passwd', 'corvessa://app/x']) {
      await openExternalUrl(url, { forceExternal: true });
    }
    enterShell();
    await openExternalUrl('javascript:alert(1)', { forceExternal: true });
    expect(open).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
    await openExternalUrl('tel:+123', { forceExternal: true });
    expect(opened).toEqual(['tel:+123']);
    open.mockRestore();
    warn.mockRestore();
  });

  test('outside the shell a new browsing context without opener is used', async () => {
    const open = jest.spyOn(window, 'open').mockImplementation(() => null);
    await openExternalUrl('https://example.com/');
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
    open.mockRestore();
  });

  test('a URL the shell refused is not reopened in the web view; another failure falls back', async () => {
    const open = jest.spyOn(window, 'open').mockImplementation(() => null);
    const error = jest.spyOn(console, 'error').mockImplementation(() => {});
    enterShell();
    invoke.mockRejectedValueOnce('plugin:opener|open_url not allowed: no capability grants it to this window and origin');
    await openExternalUrl('https://example.com/');
    expect(open).not.toHaveBeenCalled();
    invoke.mockRejectedValueOnce('Could not open https://example.com/: no handler');
    await openExternalUrl('https://example.com/');
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
    open.mockRestore();
    error.mockRestore();
  });
});

describe('tryOpenNativeApp', () => {
  beforeEach(() => jest.useFakeTimers());
  afterEach(() => jest.useRealTimers());

  test('resolves none after 1200 ms when the page neither hides nor loses focus', async () => {
    const result = jest.fn();
    // jsdom cannot leave the page; the navigation attempt throws or is ignored, and the timer decides.
    const error = jest.spyOn(console, 'error').mockImplementation(() => {});
    const pending = tryOpenNativeApp('/h/1?x=1').then(result);
    await jest.advanceTimersByTimeAsync(1199);
    expect(result).not.toHaveBeenCalled();
    await jest.advanceTimersByTimeAsync(1);
    await pending;
    expect(result).toHaveBeenCalledWith('none');
    error.mockRestore();
  });

  test('losing focus first means the app opened, and the timer no longer counts', async () => {
    const error = jest.spyOn(console, 'error').mockImplementation(() => {});
    const pending = tryOpenNativeApp('h/1');
    window.dispatchEvent(new Event('blur'));
    await expect(pending).resolves.toBe('opened');
    expect(jest.getTimerCount()).toBe(0);
    error.mockRestore();
  });
});

describe('createColdStartDedup', () => {
  test.each([
    // offsets from creation of each classification, links, expected classes
    [[10, 500], ['a', 'a'], ['replace', 'skip']],
    [[10, 1010], ['a', 'a'], ['replace', 'push']],
    [[10, 20], ['a', 'b'], ['replace', 'push']],
    [[1000, 1500], ['a', 'a'], ['push', 'skip']],
    [[10, 600, 1200], ['a', 'b', 'a'], ['replace', 'push', 'push']],
  ])('at %j links %j are %j', (times, links, expected) => {
    let now = 5000;
    const dedup = createColdStartDedup(() => now);
    const got = links.map((link, i) => {
      now = 5000 + times[i];
      return dedup.classify(link);
    });
    expect(got).toEqual(expected);
  });
});

describe('getAppVersion', () => {
  test('the shell answers in the shell; its failure and the browser give the build version', async () => {
    const { getAppVersion } = jest.requireActual('.') as typeof import('.');
    const build = await getAppVersion();
    enterShell();
    invoke.mockResolvedValueOnce('9.8.7' as never);
    await expect(getAppVersion()).resolves.toBe('9.8.7');
    expect(invoke).toHaveBeenLastCalledWith('plugin:app|version', undefined);
    invoke.mockRejectedValueOnce('no app facility');
    await expect(getAppVersion()).resolves.toBe(build);
  });
});
