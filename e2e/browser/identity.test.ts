import path from 'node:path';

import { build } from 'esbuild';
import type { Page } from 'playwright-core';

import { assert, assertEqual, test, type TestContext } from './harness';

// The cookie sign-in in headless Chromium against the local service. The tests load the identity layer's functions
// into a page of the service's origin where the app itself does not run, and drive them there: real cookies,
// storage, Web Locks and redirects through the service's own sign-in page.

const ROOT = path.resolve(__dirname, '..', '..');
let bundle: Promise<string> | undefined;

function driverBundle(): Promise<string> {
  bundle ??= build({
    entryPoints: [path.join(__dirname, 'identity-driver.test.page.ts')],
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    target: 'chrome120',
    alias: { '@': ROOT, 'react-native': 'react-native-web' },
    // The identity surface reaches react-native and Expo modules; they build for the web as in bundle.ts.
    resolveExtensions: ['.web.tsx', '.web.ts', '.web.js', '.tsx', '.ts', '.js', '.jsx', '.json'],
    loader: { '.js': 'jsx' },
    define: { __DEV__: 'false', 'process.env.NODE_ENV': '"production"', 'process.env.EXPO_OS': '"web"' },
    banner: { js: 'var process = { env: { NODE_ENV: "production", EXPO_OS: "web" } };' },
    plugins: [
      {
        name: 'page-stand-ins',
        setup(b) {
          // Build-time settings come from window.__RUNTIME_ENV__ here; translations fall back to their English defaults.
          b.onResolve({ filter: /^expo-constants$/ }, () => ({ path: 'expo-constants', namespace: 'stand-in' }));
          b.onResolve({ filter: /lib\/i18n$/ }, () => ({ path: 'i18n', namespace: 'stand-in' }));
          b.onLoad({ filter: /.*/, namespace: 'stand-in' }, (args) => ({
            contents:
              args.path === 'i18n'
                ? 'export const t = (key, def, opts) => String(def ?? key).replace(/{{(\\w+)}}/g, (_, k) => String(opts?.[k] ?? ""));'
                : 'export default { expoConfig: { extra: {} } };',
            loader: 'js',
          }));
        },
      },
    ],
  }).then((result) => result.outputFiles[0].text);
  return bundle;
}

type Driver = {
  startLogin(options: Record<string, unknown>): Promise<void>;
  start(): Promise<{ account?: { session_id: string }; accountId?: string; error?: string; returnRoute: string; notice?: { text: string; detail?: string } }>;
  init(account: unknown): Promise<{ kind: string }>;
  token(): Promise<string | null>;
  cookieToken(accountId: string): Promise<string>;
  list(): Promise<{ session_id: string }[]>;
  logout(accountId: string): Promise<boolean>;
  markers(): string[];
  storedAccounts(): { id: string }[];
};

const BLANK = '<!DOCTYPE html><html><head><title>identity</title></head><body></body></html>';

async function openPage(ctx: TestContext): Promise<Page> {
  const page = await ctx.newPage();
  // The app's own pages stay out of the way: /login (where the service sends the browser back) is a blank page.
  await page.route((url) => url.pathname === '/login' || url.pathname === '/__blank', (route) => route.fulfill({ status: 200, contentType: 'text/html', body: BLANK }));
  // The browser follows the service's redirect to /login itself, past the route above, so that page is the app's
  // own. Its scripts stay out, or the app would run its own sign-in (refreshes, user upsert) beside the driver's.
  await page.route((url) => url.pathname.startsWith('/_expo/'), (route) => route.abort());
  await page.addInitScript(`window.__RUNTIME_ENV__ = { EXPO_PUBLIC_API_URL: location.origin, EXPO_PUBLIC_APP_URL: location.origin, EXPO_PUBLIC_WORKOS_API_URL: location.origin };`);
  await page.goto(`${ctx.baseUrl}/__blank`);
  return page;
}

async function load(page: Page): Promise<void> {
  await page.addScriptTag({ content: await driverBundle() });
}

function call<K extends keyof Driver>(page: Page, name: K, ...args: unknown[]): Promise<Awaited<ReturnType<Driver[K]>>> {
  return page.evaluate(
    ([n, a]) => (window as unknown as { __identity: Record<string, (...x: unknown[]) => unknown> }).__identity[n as string](...(a as unknown[])),
    [name, args] as const,
  ) as Promise<Awaited<ReturnType<Driver[K]>>>;
}

async function signIn(page: Page, email: string, returnTo = '/h/room-1') {
  await load(page);
  await Promise.all([page.waitForURL(/\/auth\/sign-in\?/), call(page, 'startLogin', { returnTo })]);
  await page.fill('input[name=email]', email);
  await Promise.all([page.waitForURL(/\/login\?/), page.click('button[type=submit]')]);
  await load(page);
  return call(page, 'start');
}

async function counters(ctx: TestContext): Promise<Record<string, number>> {
  const res = await fetch(`${ctx.baseUrl}/__local/requests`);
  return ((await res.json()) as { counters: Record<string, number> }).counters;
}

test('a cookie sign-in gets an access token and upserts the user once', async (ctx) => {
  const page = await openPage(ctx);
  const started = await signIn(page, 'ada@example.com');
  assert(started.account, `no account after sign-in: ${started.error}`);
  assertEqual(started.returnRoute, '/h/room-1', 'return route');
  assertEqual(new URL(page.url()).search, '', 'query removed from the address bar');

  const init = await call(page, 'init', started.account);
  assertEqual(init.kind, 'upserted', 'initialisation');
  const token = await call(page, 'token');
  assert(typeof token === 'string' && token.split('.').length === 3, 'a JWT access token');
  const stored = await call(page, 'storedAccounts');
  assertEqual(stored.map((a) => a.id), [started.accountId], 'stored accounts');

  const counts = await counters(ctx);
  assertEqual(counts['PUT /api/v1/users'], 1, 'user upserts');

  const cookies = await ctx.context.cookies(ctx.baseUrl);
  const session = cookies.find((c) => c.name === 'corvessa_session');
  assert(session?.httpOnly === true && session.sameSite === 'Lax', `session cookie is HttpOnly and SameSite=Lax: ${JSON.stringify(session)}`);
  assertEqual(await page.evaluate(() => document.cookie.includes('corvessa_session')), false, 'cookie hidden from script');
});

test('concurrent token requests in two tabs make one refresh call', async (ctx) => {
  const a = await openPage(ctx);
  const started = await signIn(a, 'two@example.com');
  const accountId = started.accountId!;
  const b = await openPage(ctx);
  await load(b);
  await call(b, 'list');
  await fetch(`${ctx.baseUrl}/__local/requests`, { method: 'DELETE' });
  const ask = (page: Page) => page.evaluate(
    (id) => {
      const d = (window as unknown as { __identity: { cookieToken(x: string): Promise<string> } }).__identity;
      return Promise.all([d.cookieToken(id), d.cookieToken(id), d.cookieToken(id)]);
    },
    accountId,
  );
  const [tokensA, tokensB] = await Promise.all([ask(a), ask(b)]);
  // The tab that refreshed hands the token to the other in memory; six callers, one call, one token.
  assertEqual(new Set([...tokensA, ...tokensB]).size, 1, 'both tabs share one token');
  const counts = await counters(ctx);
  assertEqual(counts['POST /api/v1/auth/refresh'], 1, 'refresh calls across the two tabs');
  const stored = await Promise.all([a, b].map((page) => page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }))));
  assert(stored.every((text) => !text.includes(tokensA[0])), 'the token is in no web storage');
});

test('a fourth profile is refused with "You can add up to 3 profiles." while the current one stays signed in', async (ctx) => {
  const page = await openPage(ctx);
  let current: string | undefined;
  for (const n of [1, 2, 3]) {
    const started = await signIn(page, `p${n}@example.com`);
    assert(started.account, `profile ${n} signed in: ${started.error}`);
    current = started.accountId;
  }
  const fourth = await signIn(page, 'p4@example.com');
  assert(fourth.account, 'the current profile stays signed in');
  assertEqual(fourth.notice?.text, 'You can add up to 3 profiles.', 'notice');
  assertEqual(fourth.notice?.detail, 'Log out of a profile to add another.', 'second line');
  assertEqual(fourth.accountId, current, 'the active profile is unchanged');
  assertEqual((await call(page, 'storedAccounts')).length, 3, 'stored profiles');
});

test('after a logout the service could not confirm, signing in again clears the logout marker', async (ctx) => {
  const page = await openPage(ctx);
  const first = await signIn(page, 'marker@example.com');
  await fetch(`${ctx.baseUrl}/__local/error-mode`, {
    method: 'POST',
    body: JSON.stringify({ path: '/api/v1/auth/logout', method: 'POST', status: 503, body: { error: 'unavailable' } }),
  });
  assertEqual(await call(page, 'logout', first.accountId!), false, 'logout confirmed');
  assertEqual((await call(page, 'markers')).length, 1, 'marker kept after the unconfirmed logout');
  const hidden = await call(page, 'start');
  assertEqual(hidden.account, undefined, 'the logged-out account is hidden');

  const again = await signIn(page, 'marker@example.com');
  assertEqual(again.accountId, first.accountId, 'same account');
  assertEqual(await call(page, 'markers'), [], 'marker cleared by the new sign-in');
});
