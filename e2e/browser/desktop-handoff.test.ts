import { createHash, randomBytes } from 'node:crypto';

import type { Page } from 'playwright-core';

import { assert, assertEqual, test, type TestContext } from './harness';

// The browser half of the desktop sign-in on the real web build: the start page sends the browser on to the
// service's authorize page, the service returns to /login with a code, and the page hands the result back as a
// link of the app's scheme.

const SCHEME = 'corvessachat';

function authorizeUrl(ctx: TestContext, state: string, overrides: Record<string, string> = {}): string {
  const url = new URL('/user_management/authorize', ctx.baseUrl);
  const verifier = randomBytes(32).toString('base64url');
  const params = {
    client_id: 'client_local',
    provider: 'authkit',
    redirect_uri: `${ctx.baseUrl}/login`,
    response_type: 'code',
    state,
    code_challenge: createHash('sha256').update(verifier).digest('base64url'),
    code_challenge_method: 'S256',
    ...overrides,
  };
  for (const [k, v] of Object.entries(params)) url.searchParams.set(k, v);
  return url.toString();
}

function startPage(ctx: TestContext, authorize: string, scheme = SCHEME): string {
  return `${ctx.baseUrl}/login#${new URLSearchParams({ desktop_authorize: authorize, desktop_scheme: scheme })}`;
}

async function openOnService(ctx: TestContext): Promise<Page> {
  const page = await ctx.newPage();
  // Chromium has no handler for the app's scheme; the navigation to it is recorded and dropped.
  await page.route(`${SCHEME}://**`, (route) => route.abort());
  return page;
}

async function heading(page: Page, text: string): Promise<void> {
  await page.getByText(text, { exact: true }).first().waitFor({ timeout: 15000 });
}

test('the start page goes through the service sign-in and ends on "Return to Corvessa" with the callback link', async (ctx) => {
  const page = await openOnService(ctx);
  const state = randomBytes(16).toString('base64url');
  await page.goto(startPage(ctx, authorizeUrl(ctx, state)));
  await page.waitForURL(/\/user_management\/authorize\?/, { timeout: 15000 });
  const stored = await page.evaluate(() => sessionStorage.getItem('corvessa.desktop-browser-handoff'));
  // Here the service plays both the app's origin and the provider, so the tab's storage is visible on its page.
  const pending = JSON.parse(stored ?? '{}') as { state?: string; scheme?: string; expiresAt?: number };
  assertEqual([pending.state, pending.scheme], [state, SCHEME], 'stored hand-off');
  assert(typeof pending.expiresAt === 'number' && pending.expiresAt > Date.now() + 290000, 'hand-off expires in 300 s');
  await page.fill('input[name="email"]', 'ada@example.com');
  await Promise.all([page.waitForURL(/\/login/, { timeout: 15000 }), page.click('button[type="submit"]')]);
  await heading(page, 'Return to Corvessa');
  const link = await page.locator('a[href^="corvessachat://"]').first().getAttribute('href');
  assert(link && link.startsWith(`${SCHEME}://auth/callback?state=`), `callback link: ${link}`);
  const callback = new URL(link);
  assertEqual(callback.searchParams.get('state'), state, 'state of the callback');
  assert((callback.searchParams.get('code') ?? '') !== '', 'the callback carries the code');
  assertEqual(new URL(page.url()).pathname + new URL(page.url()).search, '/login', 'address after the hand-off');
  assertEqual(await page.title(), 'Return to Corvessa', 'document title');
  assertEqual(await page.evaluate(() => sessionStorage.getItem('corvessa.desktop-browser-handoff')), null, 'stored hand-off after the callback');
  await page.getByText('Close tab', { exact: true }).click();
  await heading(page, 'If this tab stays open, close it using your browser’s tab controls.');
});

test('invalid start pages show "Sign-in link unavailable" and never reach the provider', async (ctx) => {
  const page = await openOnService(ctx);
  const state = 'st-1';
  const cases = [
    startPage(ctx, authorizeUrl(ctx, state), 'corvessa-storybook'),
    startPage(ctx, `${authorizeUrl(ctx, state)}&state=second`),
    startPage(ctx, authorizeUrl(ctx, state, { response_mode: 'fragment' })),
    startPage(ctx, authorizeUrl(ctx, state, { redirect_uri: 'https://elsewhere.example/login' })),
  ];
  let providerRequests = 0;
  page.on('request', (r) => {
    if (r.url().includes('/user_management/authorize')) providerRequests += 1;
  });
  for (const url of cases) {
    await page.goto('about:blank');
    await page.goto(url);
    await heading(page, 'Sign-in link unavailable');
  }
  assertEqual(providerRequests, 0, 'requests to the provider');
});

test('a callback with both code and error, or after the hand-off expired, shows "Sign-in link unavailable"', async (ctx) => {
  const page = await openOnService(ctx);
  await page.goto(`${ctx.baseUrl}/__missing`);
  for (const [query, expiresIn] of [
    ['?state=s1&code=c&error=e', 60000],
    ['?state=s1&code=c', -1],
  ] as const) {
    await page.evaluate((exp) => {
      sessionStorage.setItem('corvessa.desktop-browser-handoff', JSON.stringify({ state: 's1', scheme: 'corvessachat', expiresAt: Date.now() + exp }));
    }, expiresIn);
    await page.goto(`${ctx.baseUrl}/login${query}`);
    await heading(page, 'Sign-in link unavailable');
  }
});

test('/login without a start fragment or a matching stored state is the ordinary login page', async (ctx) => {
  const page = await openOnService(ctx);
  await page.goto(`${ctx.baseUrl}/__missing`);
  await page.evaluate(() => {
    sessionStorage.setItem('corvessa.desktop-browser-handoff', JSON.stringify({ state: 'mine', scheme: 'corvessachat', expiresAt: Date.now() + 60000 }));
  });
  for (const query of ['', '?state=other&code=c']) {
    await page.goto(`${ctx.baseUrl}/login${query}`);
    await heading(page, 'Welcome to Corvessa');
    assert(!(await page.getByText('Sign-in link unavailable').count()), `no hand-off page for "${query}"`);
  }
  assert((await page.evaluate(() => sessionStorage.getItem('corvessa.desktop-browser-handoff'))) !== null, 'the stored hand-off is kept');
});
