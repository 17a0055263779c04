import { createRoutePreloader } from './preload';
import { buildSmartBannerInitScript, scriptSafeJson, shouldShowSmartBanner } from './smartBanner';
import { formatDocumentTitle } from './title';

describe('preloading', () => {
  function fixture() {
    const calls: string[] = [];
    let failNext = new Set<string>();
    const loader = (name: string) => () => {
      calls.push(name);
      if (failNext.has(name)) {
        failNext.delete(name);
        return Promise.reject(new Error(`chunk ${name} failed`));
      }
      return Promise.resolve();
    };
    const preloader = createRoutePreloader(
      { '/r/[roomId]': loader('page:/r/[roomId]'), '/r': loader('page:/r'), '/settings/billing': loader('page:billing') },
      { __tabs__: loader('layout:tabs'), '/r': loader('layout:/r'), '/settings': loader('layout:/settings') },
    );
    return { calls, preloader, fail: (name: string) => (failNext = new Set([...failNext, name])) };
  }

  test('a successful chunk is never requested twice', async () => {
    const { calls, preloader } = fixture();
    await preloader.preloadRouteBundle('/r/abc');
    await preloader.preloadRouteBundle({ pathname: '/r/other' });
    await preloader.preloadRouteBundle('/r');
    expect(calls).toEqual(['page:/r/[roomId]', 'layout:tabs', 'layout:/r', 'page:/r']);
  });

  test('a failed chunk is retried by the next call for the same key', async () => {
    const { calls, preloader, fail } = fixture();
    fail('page:billing');
    await expect(preloader.preloadRouteBundle('/settings/billing')).rejects.toThrow('chunk page:billing failed');
    await preloader.preloadRouteBundle('/settings/billing');
    await preloader.preloadRouteBundle('/settings/billing');
    expect(calls).toEqual(['page:billing', 'layout:tabs', 'layout:/settings', 'page:billing']);
  });

  test('scheduled preloads run at idle time and can be cancelled', async () => {
    jest.useFakeTimers();
    const { calls, preloader } = fixture();
    const cancel = preloader.schedulePreloadChildRouteBundles('/r');
    cancel();
    await jest.advanceTimersByTimeAsync(1500);
    expect(calls).toEqual([]);
    preloader.schedulePreloadChildRouteBundles('/r');
    await jest.advanceTimersByTimeAsync(1499);
    expect(calls).toEqual([]);
    await jest.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(['page:/r/[roomId]', 'layout:tabs', 'layout:/r']);
    jest.useRealTimers();
  });
});

test.each([
  ['Billing', 'Billing · Corvessa'],
  ['  Billing  ', 'Billing · Corvessa'],
  ['Corvessa', 'Corvessa'],
  ['', 'Corvessa'],
  ['   ', 'Corvessa'],
  [undefined, 'Corvessa'],
])('formatDocumentTitle(%j) is %j', (name, expected) => {
  expect(formatDocumentTitle(name)).toBe(expected);
});

describe('store banner', () => {
  test.each([
    ['localhost', '/h/abc', true],
    ['127.0.0.1', '/', true],
    ['localhost', '/connect/microsoft', false],
    ['localhost', '/evidence/r/s', false],
    ['app', '/h', false],
    ['example.test', '/h', false],
  ])('host %s path %s shows: %s', (host, path, shows) => {
    expect(shouldShowSmartBanner(host, path)).toBe(shows);
  });

  test('values are written in as script-safe JSON', () => {
    expect(scriptSafeJson(['</script>', '\u2028'])).toBe('["\\u003c\\u002fscript\\u003e","\\u2028"]');
    const script = buildSmartBannerInitScript('123</script>');
    expect(script).not.toContain('</script>');
    expect(script.startsWith('(function(){try{')).toBe(true);
  });

  test('the generated script adds the meta on a listed host and not on a web-only route', () => {
    const run = (path: string) => {
      window.history.replaceState(null, '', path);
      document.head.querySelectorAll('meta[name="apple-itunes-app"]').forEach((m) => m.remove());
      new Function(buildSmartBannerInitScript('42'))();
      return document.head.querySelector('meta[name="apple-itunes-app"]')?.getAttribute('content');
    };
    expect(run('/h/abc?x=1')).toBe('app-id=42, app-argument=http://localhost/h/abc?x=1');
    expect(run('/connect/microsoft')).toBeUndefined();
  });
});
