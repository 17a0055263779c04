import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { signInFromLoginPage, signInThroughLogin } from './accounts-signin';
import { routeChunks } from './buildInfo';
import { assert, assertEqual, test, type TestContext } from './harness';

// Sign-in, the login page and the application frame, in the exported client against the local service.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

async function shot(page: Page, name: string): Promise<void> {
  // The splash fades out over a second once the app is up; the picture is of the app without it.
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 5000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
}

const emailButton = (page: Page) => page.getByRole('button', { name: 'Continue with Email' });

async function signedInAtHome(ctx: TestContext, width = 1280): Promise<Page> {
  const page = await ctx.newPage();
  await page.setViewportSize({ width, height: 800 });
  await signInThroughLogin(page, ctx.baseUrl, 'grace@example.com');
  return page;
}

test('a signed-out visit to a protected page goes to /login with its route, and signing in comes back to it', async (ctx) => {
  const page = await ctx.newPage();
  await page.goto(`${ctx.baseUrl}/settings/billing?x=1`);
  await page.waitForURL((url) => url.pathname === '/login', { timeout: 20000 });
  assertEqual(new URL(page.url()).search, '?returnTo=%2Fsettings%2Fbilling%3Fx%3D1', 'login query');
  await signInFromLoginPage(page, 'ada@example.com');
  await page.waitForURL((url) => url.pathname === '/settings/billing' && url.search === '?x=1', { timeout: 20000 });
  await page.getByRole('heading', { name: 'Billing' }).waitFor({ timeout: 15000 });
});

test('a fresh sign-in lands on /h with the rail on a wide window and the bottom bar at 640 px', async (ctx) => {
  const page = await ctx.newPage();
  const failed: string[] = [];
  page.on('response', (r) => {
    const path = new URL(r.url()).pathname;
    // A scope without a draft answers 404, which the composer reads as an empty draft.
    const noDraft = r.status() === 404 && path.startsWith('/api/v1/drafts/');
    if (path.startsWith('/api/') && r.status() >= 400 && !noDraft) failed.push(`${r.status()} ${path}`);
  });
  await page.goto(`${ctx.baseUrl}/login`);
  await emailButton(page).waitFor({ timeout: 20000 });
  assertEqual(await page.title(), 'Login to continue · Corvessa', 'login title');
  await shot(page, 'login-wide');
  await signInFromLoginPage(page, 'grace@example.com');
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 20000 });
  const rail = page.getByRole('navigation');
  await rail.getByRole('tab', { name: 'Home' }).waitFor({ timeout: 15000 });
  const box = await rail.first().boundingBox();
  assert(box && box.x === 0 && box.height >= 790 && box.width < 100, `a full-height rail on the left, got ${JSON.stringify(box)}`);
  await page.getByText('How can I help you?').first().waitFor();
  await page.getByText('Northwind Studio', { exact: true }).waitFor({ timeout: 10000 });
  assertEqual(failed, [], 'failed API requests on /h');
  await shot(page, 'home-wide');

  await page.setViewportSize({ width: 640, height: 800 });
  await page.waitForTimeout(300);
  const bar = await page.getByRole('navigation').first().boundingBox();
  assert(bar && bar.y + bar.height >= 799 && bar.width >= 639 && Math.round(bar.height) === 70, `a 70 px bar along the bottom, got ${JSON.stringify(bar)}`);
  const tabs = await page.getByRole('navigation').getByRole('tab').allTextContents();
  assertEqual(tabs, ['Home', 'Activity', 'New', 'Library', 'More'], 'bottom bar tabs');
  await shot(page, 'home-small');
});

test('/login?returnTo=//evil.example never leaves the origin', async (ctx) => {
  const page = await ctx.newPage();
  const foreign: string[] = [];
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.origin !== new URL(ctx.baseUrl).origin) foreign.push(r.url());
  });
  await page.goto(`${ctx.baseUrl}/login?returnTo=${encodeURIComponent('//evil.example/steal')}`);
  await signInFromLoginPage(page, 'eve@example.com');
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 20000 });
  assertEqual(new URL(page.url()).origin, new URL(ctx.baseUrl).origin, 'origin');
  assertEqual(foreign, [], 'requests to other origins');
});

test('offline, the sign-in buttons are disabled and say to connect', async (ctx) => {
  const page = await ctx.newPage();
  await page.goto(`${ctx.baseUrl}/login`);
  await emailButton(page).waitFor({ timeout: 20000 });
  await ctx.context.setOffline(true);
  await page.getByText('Connect to the internet to sign in.').waitFor({ timeout: 10000 });
  for (const name of ['Continue with Google', 'Continue with Apple', 'Continue with Email']) {
    assert(await page.getByRole('button', { name }).isDisabled(), `${name} is disabled`);
  }
  await ctx.context.setOffline(false);
  await page.getByText('Connect to the internet to sign in.').waitFor({ state: 'detached', timeout: 10000 });
});

test('a removed chunk reloads the page once, then shows the error screen', async (ctx) => {
  const page = await signedInAtHome(ctx);
  const chunk = routeChunks(ctx.distDir)['(protected)/(tabs)/l/index.tsx'];
  assert(chunk, 'the library page chunk');
  let loads = 0;
  page.on('load', () => {
    loads += 1;
  });
  await page.route((url) => url.pathname === chunk, (route) => route.fulfill({ status: 404, body: 'gone' }));
  await page.getByRole('navigation').getByRole('tab', { name: 'Library' }).click();
  await page.getByText('Something went wrong').waitFor({ timeout: 20000 });
  await page.waitForTimeout(1000);
  assertEqual(loads, 1, 'page loads after the failed chunk');
  const marked = await page.evaluate(() => Object.keys(sessionStorage).filter((k) => k.startsWith('routeChunkReloaded:')));
  assert(marked.length === 1 && marked[0].includes(chunk), `one chunk marked as reloaded: ${JSON.stringify(marked)}`);
  // The retry of a chunk error reloads the page.
  await Promise.all([page.waitForEvent('load'), page.getByText('Retry').click()]);
});

test('"Log out of all profiles" returns to /login and leaves no saved query cache', async (ctx) => {
  const page = await signedInAtHome(ctx);
  await page.getByLabel('Profile').click();
  await page.getByText('Manage profiles').hover();
  await page.getByText('Log out of all profiles').waitFor();
  await shot(page, 'profile-menu');
  await page.getByText('Log out of all profiles').click();
  await page.waitForURL((url) => url.pathname === '/login', { timeout: 20000 });
  await emailButton(page).waitFor({ timeout: 20000 });
  await page.waitForTimeout(1500);
  const saved = await page.evaluate(
    () =>
      new Promise<unknown>((resolve) => {
        const open = indexedDB.open('corvessa-query-cache');
        open.onerror = () => resolve(null);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('kv')) return resolve(null);
          const get = db.transaction('kv').objectStore('kv').get('corvessa-rq-cache');
          get.onsuccess = () => resolve(get.result ?? null);
          get.onerror = () => resolve(null);
        };
      }),
  );
  // The login page may start its own signed-out cache (its download links); none of the user's data is left.
  if (saved !== null) {
    const record = JSON.parse(String(saved)) as { buster: string; clientState: { queries: unknown[]; mutations: unknown[] } };
    assert(record.buster.endsWith('-anonymous'), `saved cache of a signed-in subject: ${record.buster}`);
    assertEqual([record.clientState.queries, record.clientState.mutations], [[], []], 'saved queries and mutations');
  }
});
