import type { Page } from 'playwright-core';

import { signInFromLoginPage } from './accounts-signin';
import { assert, assertEqual, test, type TestContext } from './harness';

// The login page's own paths: the return target of a signed-out navigation, and a service out of reach.

const UNREACHABLE = "Can't reach Corvessa. Trying again…";
const SHOTS = process.env.LOGIN_FLOW_SHOTS;

async function shot(page: Page, name: string): Promise<void> {
  if (!SHOTS) return;
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 5000 }).catch(() => undefined);
  for (const scheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    for (const [label, width] of [['wide', 1280], ['phone', 390]] as const) {
      await page.setViewportSize({ width, height: 800 });
      await page.waitForTimeout(250);
      await page.screenshot({ path: `${SHOTS}/${name}-${label}-${scheme}.png` });
    }
  }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize({ width: 1280, height: 800 });
}

const emailButton = (page: Page) => page.getByRole('button', { name: 'Continue with Email' });
const disabled = async (page: Page) => (await emailButton(page).getAttribute('aria-disabled')) === 'true';

test('signed out, a client-side navigation to a room goes to /login with the room as return target, and signing in lands there', async (ctx) => {
  const page = await ctx.newPage();
  await page.goto(`${ctx.baseUrl}/login`);
  await emailButton(page).waitFor({ timeout: 20000 });
  await shot(page, 'login-normal');
  // The browser's own history navigation: the router follows the address without loading a page.
  const loads: string[] = [];
  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame()) loads.push(frame.url());
  });
  await page.evaluate(() => {
    window.history.pushState(null, '', '/h/room-42');
    window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
  });
  await page.waitForURL((url) => url.pathname === '/login' && url.search !== '', { timeout: 20000 });
  assertEqual(new URL(page.url()).search, '?returnTo=%2Fh%2Froom-42', 'login query');
  await signInFromLoginPage(page, 'ada@example.com');
  await page.waitForURL((url) => url.pathname === '/h/room-42', { timeout: 20000 });
  await page.waitForTimeout(500);
  assertEqual(new URL(page.url()).pathname, '/h/room-42', 'stays in the room');
  assert(loads.length >= 1, 'the sign-in went through the service');
});

async function setUnreachable(ctx: TestContext, on: boolean): Promise<void> {
  if (on) {
    await fetch(`${ctx.baseUrl}/__local/error-mode`, {
      method: 'POST',
      body: JSON.stringify({ path: '/api/*', status: 503, times: 100000 }),
    });
  } else {
    await fetch(`${ctx.baseUrl}/__local/error-mode`, { method: 'DELETE' });
  }
}

test('the service out of reach: the login page says so, opens nothing, and signs in once it is back', async (ctx) => {
  await setUnreachable(ctx, true);
  const page = await ctx.newPage();
  const foreign: string[] = [];
  // What a sign-in opens is a page: a navigation or a window elsewhere.
  page.on('request', (r) => {
    if (r.resourceType() === 'document' && new URL(r.url()).origin !== new URL(ctx.baseUrl).origin) foreign.push(r.url());
  });
  page.on('popup', (p) => foreign.push(`popup ${p.url()}`));
  await page.goto(`${ctx.baseUrl}/login`);
  await page.getByText(UNREACHABLE).waitFor({ timeout: 20000 });
  assert(await disabled(page), 'the sign-in buttons are disabled');
  await emailButton(page).click({ force: true });
  await page.waitForTimeout(500);
  assertEqual(new URL(page.url()).pathname, '/login', 'still on the login page');
  assertEqual(foreign, [], 'nothing opened elsewhere');
  await shot(page, 'login-unreachable');

  // Reads stay spaced out: a back-off, not a tight loop.
  const asked = async () => {
    const { requests } = (await (await fetch(`${ctx.baseUrl}/__local/requests`)).json()) as { requests: { path: string }[] };
    return requests.filter((r) => r.path.startsWith('/api/v1/client-version')).length;
  };
  const before = await asked();
  await page.waitForTimeout(3000);
  assert((await asked()) - before <= 3, `client-version asked ${(await asked()) - before} times in 3 s`);

  await setUnreachable(ctx, false);
  await page.getByText(UNREACHABLE).waitFor({ state: 'detached', timeout: 40000 });
  await page.waitForFunction(() => document.querySelector('[aria-label="Continue with Email"]')?.getAttribute('aria-disabled') !== 'true', undefined, { timeout: 20000 });
  await signInFromLoginPage(page, 'grace@example.com');
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 20000 });
  assertEqual(foreign, [], 'nothing opened elsewhere');
});
