import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { Locator, Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test, type TestContext } from './harness';

// The controls a newcomer meets first: the rail's help button, the desktop download links and the manifest behind
// them, the preview features dialog, the corner pop-ups beside the rail, and the profile page at both widths.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Safari/537.36';
const WIDE = { width: 1440, height: 900 };
const PHONE = { width: 390, height: 844 };
const SCHEMES = ['light', 'dark'] as const;

const control = (ctx: TestContext, route: string, body: unknown) =>
  fetch(`${ctx.baseUrl}${route}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function shot(page: Page, name: string): Promise<void> {
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 5000 });
  await page.waitForTimeout(400);
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
}

async function box(locator: Locator, what: string) {
  const found = await locator.boundingBox();
  assert(found, `${what} has a box`);
  return found;
}

type Box = { x: number; y: number; width: number; height: number };
const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

async function signedIn(ctx: TestContext, viewport = WIDE): Promise<Page> {
  const page = await ctx.newPage();
  await page.setViewportSize(viewport);
  await signInThroughLogin(page, ctx.baseUrl, 'newcomer@example.com');
  return page;
}

const rail = (page: Page) => page.getByRole('navigation');
const helpButton = (page: Page) => rail(page).getByRole('button', { name: 'Help' });
const profileButton = (page: Page) => rail(page).getByRole('button', { name: 'Profile' });

/** Top-level labels of the open profile menu. */
async function profileMenuLabels(page: Page): Promise<string[]> {
  const menu = page.getByRole('menu').first();
  await menu.waitFor({ timeout: 10000 });
  return (await menu.getByRole('menuitem').allTextContents()).map((text) => text.trim());
}

test('the help button opens its menu, and "Contact support" opens the support page in a new tab', async (ctx) => {
  const page = await signedIn(ctx);
  await helpButton(page).click();
  const support = page.getByRole('menuitem', { name: 'Contact support' });
  await support.waitFor({ timeout: 10000 });
  await shot(page, 'controls-help-menu');
  const [opened] = await Promise.all([ctx.context.waitForEvent('page'), support.click()]);
  await opened.waitForLoadState('domcontentloaded');
  assertEqual(opened.url(), `${ctx.baseUrl}/support`, 'support page');
  await opened.getByRole('heading', { name: 'Corvessa support' }).waitFor();
});

test('"New" opens the compose view: from the rail on a wide window and from the bottom bar on a phone', async (ctx) => {
  const page = await signedIn(ctx);
  await rail(page).getByRole('tab', { name: 'Home' }).waitFor({ timeout: 20000 });
  await rail(page).getByRole('tab', { name: 'Library' }).click();
  await page.waitForURL((url) => url.pathname === '/l', { timeout: 10000 });
  await rail(page).getByRole('tab', { name: 'New' }).click();
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 10000 });
  await page.getByText('How can I help you?').first().waitFor({ timeout: 10000 });
  await page.setViewportSize(PHONE);
  await rail(page).getByRole('tab', { name: 'Library' }).click();
  await page.waitForURL((url) => url.pathname === '/l', { timeout: 10000 });
  await rail(page).getByRole('tab', { name: 'New' }).click();
  await page.waitForURL((url) => url.pathname === '/compose', { timeout: 10000 });
  await page.getByText('How can I help you?').first().waitFor({ timeout: 10000 });
});

test('on Windows the login page and the landing page offer the manifest\'s download from the configured origin', async (ctx) => {
  const context = await ctx.browser.newContext({ userAgent: WINDOWS_UA, viewport: WIDE });
  try {
    const page = await context.newPage();
    const manifests: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/latest.json')) manifests.push(request.url());
    });

    await page.goto(`${ctx.baseUrl}/login`);
    const link = page.getByRole('link', { name: 'Download for Windows' });
    await link.waitFor({ timeout: 20000 });
    const [download] = await Promise.all([context.waitForEvent('page'), link.click()]);
    await download.waitForLoadState('domcontentloaded');
    assert(download.url().startsWith(`${ctx.baseUrl}/downloads/`), `download address: ${download.url()}`);
    const status = await download.evaluate(() => (performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming & { responseStatus?: number }).responseStatus);
    assertEqual(status, 200, 'download page status');
    await download.getByRole('heading', { name: /^Corvessa .* for Windows \(64-bit\)$/ }).waitFor();
    await download.close();

    await page.goto(`${ctx.baseUrl}/`);
    await page.locator('a.cvr-login-button', { hasText: 'Download for Windows' }).first().waitFor({ timeout: 20000 });
    assert(manifests.length >= 2, `manifest requests: ${JSON.stringify(manifests)}`);
    for (const url of manifests) assertEqual(url, `${ctx.baseUrl}/corvessa/latest/latest.json`, 'manifest address');
  } finally {
    await context.close();
  }
});

test('an internal user opens the preview features dialog from the account settings', async (ctx) => {
  await control(ctx, '/__local/feature-flags', { is_internal: true, opt_in: { live_chat: { description: 'Live voice rooms' } } });
  const page = await signedIn(ctx);
  await page.goto(`${ctx.baseUrl}/settings/account`);
  await page.getByRole('button', { name: 'Manage preview features' }).click({ timeout: 20000 });
  const dialog = page.getByRole('dialog', { name: 'Manage preview features' });
  await dialog.waitFor({ timeout: 10000 });
  await dialog.getByRole('checkbox', { name: 'Enable Live' }).waitFor({ timeout: 10000 });
  await dialog.getByText('Your choices apply across all workspaces and devices.').waitFor();
  await shot(page, 'controls-preview-features');
});

test('the corner pop-ups sit beside the rail: the help and profile buttons stay uncovered and usable', async (ctx) => {
  await control(ctx, '/__local/client-version', { latest_version: { web: '99.0.0' } });
  const page = await signedIn(ctx);
  await helpButton(page).waitFor({ timeout: 20000 });
  const update = page.getByTestId('optional-update-popup');
  await update.waitFor({ timeout: 20000 });
  await ctx.context.setOffline(true);
  try {
    const network = page.getByRole('alert').filter({ hasText: 'No connection.' });
    await network.waitFor({ timeout: 10000 });
    await page.waitForTimeout(400);
    const railBox = await box(rail(page), 'the rail');
    for (const [name, popup] of [['network pop-up', network], ['update pop-up', update]] as const) {
      const popupBox = await box(popup, name);
      for (const [control, locator] of [['help', helpButton(page)], ['profile', profileButton(page)]] as const) {
        const controlBox = await box(locator, control);
        assert(!overlaps(popupBox, controlBox), `the ${name} ${JSON.stringify(popupBox)} covers the ${control} button ${JSON.stringify(controlBox)}`);
      }
      assert(popupBox.x >= railBox.x + railBox.width, `the ${name} starts right of the rail: ${JSON.stringify(popupBox)}`);
    }
    await shot(page, 'controls-popups-beside-rail');
    // The buttons take clicks with the pop-ups up.
    for (const scheme of SCHEMES) {
      await page.emulateMedia({ colorScheme: scheme });
      await profileButton(page).click();
      await profileMenuLabels(page);
      await shot(page, `controls-profile-menu-offline-${scheme}`);
      await page.keyboard.press('Escape');
      await page.getByRole('menu').waitFor({ state: 'detached', timeout: 5000 });
    }
    await page.emulateMedia({ colorScheme: 'light' });
  } finally {
    await ctx.context.setOffline(false);
  }
});

test('/profile: a wide window lands on home with the profile menu open; a phone gets the page with a way back; one label set', async (ctx) => {
  const page = await signedIn(ctx);
  for (const scheme of SCHEMES) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize(WIDE);
    await page.goto(`${ctx.baseUrl}/h`);
    await rail(page).getByRole('tab', { name: 'Home' }).waitFor({ timeout: 20000 });
    await shot(page, `controls-home-wide-${scheme}`);
  }

  let logoutLabel = '';
  for (const scheme of SCHEMES) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(`${ctx.baseUrl}/profile`);
    await page.waitForURL((url) => url.pathname === '/h', { timeout: 20000 });
    const menuLabels = await profileMenuLabels(page);
    await shot(page, `controls-profile-wide-${scheme}`);
    for (const label of ['Manage profiles', 'Settings', 'Contact support']) assert(menuLabels.includes(label), `"${label}" in the menu: ${JSON.stringify(menuLabels)}`);
    await page.getByRole('menuitem', { name: 'Manage profiles', exact: true }).hover();
    await page.getByRole('menuitem', { name: 'Log out of all profiles' }).waitFor({ timeout: 5000 });
    logoutLabel = menuLabels[menuLabels.length - 1];
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
  }

  for (const scheme of SCHEMES) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize(PHONE);
    await page.goto(`${ctx.baseUrl}/profile`);
    await page.getByRole('button', { name: 'Back' }).waitFor({ timeout: 20000 });
    for (const label of ['Add profile', 'Manage profiles', 'Log out of all profiles', 'Settings', 'Contact support', logoutLabel]) {
      await page.getByRole('button', { name: label, exact: true }).waitFor({ timeout: 5000 });
    }
    await shot(page, `controls-profile-phone-${scheme}`);
  }
  // Opened straight from its address there is nothing to go back to: the way back leads home.
  await page.getByRole('button', { name: 'Back' }).click();
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 10000 });
  await page.emulateMedia({ colorScheme: 'light' });
});
