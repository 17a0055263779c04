import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import type { Page, Route } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test } from './harness';

// The root chrome: the splash until the fonts are in, the open-in-app banner of Android browsers, and the
// curtain over a small screen's first visit of a tab.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
const SPLASH = '#corvessa-splash';
const ANDROID_UA =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36';

async function shot(page: Page, name: string): Promise<void> {
  mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
}

// Playwright's own screenshot waits for the fonts; the splash is exactly what shows while they are held.
async function shotWhileFontsLoad(page: Page, name: string): Promise<void> {
  mkdirSync(ARTIFACTS, { recursive: true });
  const session = await page.context().newCDPSession(page);
  const { data } = await session.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(path.join(ARTIFACTS, `${name}.png`), Buffer.from(data, 'base64'));
  await session.detach();
}

/** Holds every request matching `pattern` until `release` is called. */
async function holdRequests(page: Page, pattern: RegExp): Promise<{ held: () => number; firstHeld: Promise<void>; release: () => void }> {
  const waiting: Route[] = [];
  let released = false;
  let onFirst!: () => void;
  const firstHeld = new Promise<void>((resolve) => (onFirst = resolve));
  await page.route(pattern, (route) => {
    if (released) void route.continue();
    else {
      waiting.push(route);
      onFirst();
    }
  });
  return {
    held: () => waiting.length,
    firstHeld,
    release: () => {
      released = true;
      waiting.splice(0).forEach((route) => void route.continue());
    },
  };
}

test('the splash covers the page until the fonts are in, then fades out and leaves the page', async ({ baseUrl, newPage }) => {
  for (const scheme of ['light', 'dark'] as const) {
    const page = await newPage();
    await page.emulateMedia({ colorScheme: scheme });
    const fonts = await holdRequests(page, /\/assets\/assets\/fonts\//);
    await page.goto(`${baseUrl}/login`, { waitUntil: 'commit' });
    await page.waitForFunction(() => document.querySelectorAll('script[src*="entry-"]').length > 0);
    // The scripts run (the app asks for its fonts), but while a font is held the app keeps out of sight behind the splash.
    await fonts.firstHeld;
    assert(fonts.held() > 0, 'the font requests were held');
    const state = await page.locator(SPLASH).getAttribute('data-state');
    assertEqual(state, 'shown', `splash state while the fonts load (${scheme})`);
    const background = await page.locator(SPLASH).evaluate((el) => getComputedStyle(el).backgroundColor);
    assertEqual(background, scheme === 'dark' ? 'rgb(25, 25, 25)' : 'rgb(255, 255, 255)', `splash colour (${scheme})`);
    await shotWhileFontsLoad(page, `splash-${scheme}`);

    fonts.release();
    await page.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 20000 });
    await page.waitForSelector(SPLASH, { state: 'detached', timeout: 5000 });
    await page.close();
  }
});

test('the splash is gone after a normal load and again after a reload', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await page.goto(`${baseUrl}/login`);
  await page.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 20000 });
  await page.waitForSelector(SPLASH, { state: 'detached', timeout: 5000 });
  // A reload serves the splash again with the page and takes it down the same way.
  await page.reload({ waitUntil: 'commit' });
  await page.waitForSelector(SPLASH, { state: 'attached', timeout: 5000 });
  await page.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 20000 });
  await page.waitForSelector(SPLASH, { state: 'detached', timeout: 5000 });
});

test('an Android browser sees the open-in-app banner until it is dismissed; a desktop browser never does', async ({ baseUrl, browser, newPage }) => {
  const desktop = await newPage();
  await desktop.goto(`${baseUrl}/login`);
  await desktop.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 20000 });
  assertEqual(await desktop.locator('#open-in-app-banner').count(), 0, 'banners on a desktop browser');

  const context = await browser.newContext({ userAgent: ANDROID_UA, viewport: { width: 390, height: 800 }, hasTouch: true, isMobile: true });
  try {
    const page = await context.newPage();
    await page.goto(`${baseUrl}/login`);
    const banner = page.locator('#open-in-app-banner');
    await banner.waitFor({ timeout: 20000 });
    await page.getByText('Get the full experience in the app.').waitFor();
    await page.waitForSelector(SPLASH, { state: 'detached', timeout: 5000 });
    await shot(page, 'open-in-app-banner');
    const lightBackground = await banner.evaluate((el) => getComputedStyle(el).backgroundColor);
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(
      (light) => {
        const el = document.getElementById('open-in-app-banner');
        return el !== null && getComputedStyle(el).backgroundColor !== light;
      },
      lightBackground,
      { timeout: 5000 },
    );
    await shot(page, 'open-in-app-banner-dark');
    await page.emulateMedia({ colorScheme: 'light' });
    const box = await banner.boundingBox();
    assert(box && box.y === 0 && box.width === 390, `the banner spans the top of the page: ${JSON.stringify(box)}`);

    await page.getByRole('button', { name: 'Dismiss' }).click();
    await banner.waitFor({ state: 'detached' });
    const stored = await page.evaluate(() => localStorage.getItem('openInAppBanner.dismissedAt'));
    assert(stored !== null && /^\d+$/.test(stored) && Math.abs(Number(stored) - Date.now()) < 60000, `stored dismissal time: ${stored}`);
    await page.reload();
    await page.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 20000 });
    assertEqual(await banner.count(), 0, 'banners after a dismissal');

    // A dismissal older than a week no longer counts.
    await page.evaluate(() => localStorage.setItem('openInAppBanner.dismissedAt', String(Date.now() - 8 * 86400000)));
    await page.reload();
    await banner.waitFor({ timeout: 20000 });
  } finally {
    await context.close();
  }
});

test('on a small screen the first visit of a tab is covered by the curtain until its screen is up; a second is not', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signInThroughLogin(page, baseUrl);
  await page.setViewportSize({ width: 390, height: 800 });
  await page.goto(`${baseUrl}/h`);
  const library = page.getByRole('tab', { name: 'Library' });
  await library.waitFor({ timeout: 20000 });
  await page.waitForSelector(SPLASH, { state: 'detached', timeout: 5000 });

  // The press-in already covers the switch; the press itself (on release) navigates.
  const curtain = page.getByTestId('tab-switch-curtain');
  const box = await library.boundingBox();
  assert(box, 'the Library tab has a box');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await curtain.waitFor({ timeout: 5000 });
  assertEqual(await curtain.evaluate((el) => getComputedStyle(el).pointerEvents), 'none', 'curtain pointer events');
  await page.getByRole('tab', { name: 'Library', selected: true }).waitFor();
  await page.getByRole('progressbar').first().waitFor();
  await shot(page, 'tab-switch-curtain-small');
  await page.mouse.up();
  await page.waitForURL((url) => url.pathname === '/l');

  await page.getByRole('heading', { name: 'Library' }).waitFor({ timeout: 20000 });
  await curtain.waitFor({ state: 'detached', timeout: 5000 });
  await shot(page, 'tab-switch-after-small');

  // Home was shown before: going back is not covered, not even for a moment.
  await page.evaluate(() => {
    const seen = window as unknown as { __curtainSeen?: boolean };
    seen.__curtainSeen = false;
    new MutationObserver(() => {
      if (document.querySelector('[data-testid="tab-switch-curtain"]')) seen.__curtainSeen = true;
    }).observe(document.body, { childList: true, subtree: true });
  });
  await page.getByRole('tab', { name: 'Home' }).click();
  await page.waitForURL((url) => url.pathname === '/h');
  await page.getByRole('tab', { name: 'Home', selected: true }).waitFor();
  await page.getByRole('tab', { name: 'Library', selected: false }).waitFor();
  assertEqual(await page.evaluate(() => (window as unknown as { __curtainSeen?: boolean }).__curtainSeen), false, 'a curtain on the way back to a shown tab');
  assertEqual(await curtain.count(), 0, 'curtains on the way back to a shown tab');
});
