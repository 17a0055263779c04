import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { pageScripts } from './buildInfo';
import { assert, assertEqual, test } from './harness';

// The public landing page on "/" and the e-mail verification gate, in the exported client.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

const HERO = 'Your team and AI. One shared thread.';
const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36';
const MANIFEST = { version: '1.0.0', platforms: { 'darwin-universal': { url: 'https://downloads.example/Corvessa.app.tar.gz' } } };

async function openLanding(page: Page, baseUrl: string): Promise<void> {
  await page.route('**/corvessa/latest/latest.json', (route) => route.fulfill({ json: MANIFEST }));
  await page.goto(`${baseUrl}/`);
  await page.getByRole('heading', { name: HERO }).waitFor({ timeout: 20000 });
}

/** Waits out the start-up splash, which fades over the first second of every page. */
async function shot(page: Page, name: string): Promise<void> {
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 5000 });
  await page.waitForTimeout(400);
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
}

/** The page scrolls inside its own container; a full-length picture needs a window as tall as the content. */
async function fullLengthShot(page: Page, name: string, width: number): Promise<void> {
  const height = await page.evaluate(() => document.querySelector('.cvr-login-page')!.scrollHeight);
  await page.setViewportSize({ width, height });
  await page.waitForTimeout(500);
  await shot(page, name);
}

test('"/" loads the landing page from its own lazy chunk, behind the loader', async ({ baseUrl, newPage, distDir }) => {
  const listed = pageScripts(distDir, 'index.html');
  assert(!listed.some((src) => src.includes('/WebLandingScreen-')), `index.html must not list the landing chunk: ${listed.join(', ')}`);
  const page = await newPage();
  let release: () => void = () => undefined;
  const held = new Promise<void>((resolve) => (release = resolve));
  let requested = '';
  await page.route('**/_expo/static/js/web/WebLandingScreen-*.js', async (route) => {
    requested = new URL(route.request().url()).pathname;
    await held;
    await route.continue();
  });
  await page.goto(`${baseUrl}/`);
  await page.getByRole('progressbar').first().waitFor({ timeout: 20000 });
  assertEqual(await page.getByRole('heading', { name: HERO }).count(), 0, 'landing headings before the chunk');
  release();
  await page.getByRole('heading', { name: HERO }).waitFor({ timeout: 20000 });
  assert(/^\/_expo\/static\/js\/web\/WebLandingScreen-[0-9a-f]{32}\.js$/.test(requested), `chunk request: ${requested}`);
  assertEqual(await page.title(), `${HERO} · Corvessa`, 'document title');
});

test('the landing page fits every width from 360 px, light and dark, and keeps the sign-in card in reach', async ({ browser, baseUrl }) => {
  const cases: { width: number; scheme: 'light' | 'dark'; shot?: string }[] = [
    { width: 360, scheme: 'light' },
    { width: 390, scheme: 'light', shot: 'landing-small' },
    { width: 820, scheme: 'dark' },
    { width: 1440, scheme: 'light', shot: 'landing-wide' },
    { width: 1440, scheme: 'dark', shot: 'landing-dark' },
  ];
  for (const { width, scheme, shot } of cases) {
    const context = await browser.newContext({ viewport: { width, height: 860 }, colorScheme: scheme, userAgent: MAC });
    const page = await context.newPage();
    await openLanding(page, baseUrl);
    const layout = await page.evaluate(() => {
      const root = document.querySelector<HTMLElement>('.cvr-login-page')!;
      const card = document.getElementById('cvr-login-form')!.getBoundingClientRect();
      return { overflow: root.scrollWidth - root.clientWidth, cardLeft: card.left, cardRight: card.right, background: getComputedStyle(root).backgroundColor };
    });
    assertEqual(layout.overflow, 0, `sideways overflow at ${width} px`);
    assert(layout.cardLeft >= 0 && layout.cardRight <= width, `sign-in card inside the window at ${width} px: ${JSON.stringify(layout)}`);
    assertEqual(layout.background, scheme === 'dark' ? 'rgb(25, 25, 25)' : 'rgb(255, 255, 255)', `background in ${scheme}`);
    await page.getByRole('button', { name: 'Continue with Email' }).waitFor();
    await page.getByText('Download for macOS').first().waitFor();
    assertEqual(await page.getByRole('button', { name: 'Open menu' }).isVisible(), width <= 900, `menu toggle at ${width} px`);
    if (shot) await fullLengthShot(page, shot, width);
    await context.close();
  }
});

test('the header and site menu: marked once scrolled, Escape closes the menu, a link scrolls to its section', async ({ browser, baseUrl }) => {
  const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
  const page = await context.newPage();
  await openLanding(page, baseUrl);
  const header = page.locator('header.cvr-login-header');
  assertEqual(await header.evaluate((el) => el.classList.contains('scrolled')), false, 'header at the top');
  await page.evaluate(() => document.querySelector('.cvr-login-page')!.scrollTo({ top: 40 }));
  await page.waitForFunction(() => document.querySelector('header.cvr-login-header')!.classList.contains('scrolled'));

  const toggle = page.getByRole('button', { name: 'Open menu' });
  await toggle.click();
  const menu = page.locator('#cvr-login-menu');
  await menu.waitFor({ state: 'visible' });
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'hidden' });
  assertEqual(await page.evaluate(() => document.activeElement?.className), 'cvr-login-toggle', 'focus back on the toggle');

  await toggle.click();
  await menu.getByRole('link', { name: 'Trust' }).click();
  await menu.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => {
    const top = document.getElementById('trust')!.getBoundingClientRect().top;
    return Math.abs(top) < 80;
  });
  await context.close();
});

test('the e-mail verification screen: the pending state, and "Back to login" signs out', async ({ browser, baseUrl }) => {
  await fetch(`${baseUrl}/__local/users-mode`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ mode: 'EMAIL_NOT_VERIFIED' }) });
  for (const [width, scheme] of [
    [1280, 'light'],
    [390, 'dark'],
  ] as const) {
    const context = await browser.newContext({ viewport: { width, height: 800 }, colorScheme: scheme });
    const page = await context.newPage();
    await signInThroughLogin(page, baseUrl, `pending-${scheme}@example.com`);
    await page.getByText('Email verification pending').waitFor({ timeout: 15000 });
    await page.getByText(`To continue, click the verification link sent to pending-${scheme}@example.com`).waitFor();
    await page.getByRole('button', { name: "I've verified my email" }).waitFor();
    await shot(page, `verify-email-${width < 640 ? 'small' : 'wide'}-${scheme}`);
    if (width >= 640) {
      // Signing out leaves for a sign-in page (ours, or the service's); the session is gone either way.
      await page.getByText('Back to login').click();
      await page.waitForURL((url) => url.pathname === '/login' || url.pathname === '/auth/sign-in', { timeout: 15000 });
      await page.goto(`${baseUrl}/settings/billing`);
      await page.waitForURL((url) => url.pathname === '/login', { timeout: 15000 });
      await page.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 15000 });
    }
    await context.close();
  }
});
