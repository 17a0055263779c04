import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { Locator, Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test, type TestContext } from './harness';

// The welcome after a first sign-in (toast and confetti) and the optional-update pop-up, in the exported client.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

const WELCOME = 'Welcome to Northwind Studio team in Corvessa 🎉';

async function freshSignIn(ctx: TestContext, email: string, width: number, scheme: 'light' | 'dark', context = ctx.context): Promise<Page> {
  const page = await context.newPage();
  await page.setViewportSize({ width, height: 800 });
  await page.emulateMedia({ colorScheme: scheme, reducedMotion: 'no-preference' });
  await signInThroughLogin(page, ctx.baseUrl, email);
  return page;
}

/** The element's box once it has settled on screen (it slides in). */
async function settledBox(locator: Locator): Promise<{ x: number; y: number; width: number; height: number } | null> {
  for (let i = 0; i < 20; i++) {
    const box = await locator.boundingBox();
    if (box) return box;
    await locator.page().waitForTimeout(100);
  }
  return null;
}

/** Saves a screenshot once the start-up splash has faded away. */
async function shot(page: Page, name: string): Promise<void> {
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 5000 });
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
}

const welcomeToast = (page: Page) => page.locator('[data-toast-type="accountSwitch"]', { hasText: WELCOME });

test('a first sign-in is welcomed once with a toast and confetti that never takes the pointer', async (ctx) => {
  const page = await freshSignIn(ctx, 'welcome@example.com', 1280, 'light');
  const toast = welcomeToast(page);
  await toast.waitFor({ timeout: 15000 });
  assertEqual(await toast.getAttribute('role'), 'status', 'toast role');
  assert((await toast.innerText()).includes('welcome@example.com'), 'the toast names the account');

  const layer = page.getByTestId('welcome-confetti');
  await layer.waitFor({ state: 'attached', timeout: 5000 });
  const layerInfo = await layer.evaluate((el) => ({ pieces: el.children.length, pointer: getComputedStyle(el).pointerEvents }));
  assertEqual(layerInfo, { pieces: 120, pointer: 'none' }, 'confetti layer');
  await page.waitForTimeout(700);
  await shot(page, 'toast-welcome-wide-light');

  // The page stays usable under the falling pieces.
  await page.getByRole('navigation').getByRole('tab', { name: 'Home' }).click({ timeout: 2000 });

  const box = await settledBox(toast);
  assert(box && box.y <= 24 && box.x + box.width >= 1280 - 24, `top right on a wide window, got ${JSON.stringify(box)}`);
  await layer.waitFor({ state: 'detached', timeout: 4000 });
  await toast.waitFor({ state: 'detached', timeout: 8000 });

  await page.reload();
  await page.getByRole('navigation').getByRole('tab', { name: 'Home' }).waitFor({ timeout: 15000 });
  await page.waitForTimeout(1500);
  assertEqual(await welcomeToast(page).count(), 0, 'welcome toasts after a reload');
  assertEqual(await page.getByTestId('welcome-confetti').count(), 0, 'confetti after a reload');
});

test('the welcome toast on small and wide windows, light and dark', async (ctx) => {
  const cases: [number, 'light' | 'dark'][] = [
    [390, 'light'],
    [390, 'dark'],
    [1280, 'dark'],
  ];
  for (const [n, [width, scheme]] of cases.entries()) {
    // A context of its own: a signed-in profile would skip the sign-in.
    const context = await ctx.browser.newContext();
    const page = await freshSignIn(ctx, `look${n}@example.com`, width, scheme, context);
    const toast = welcomeToast(page);
    await toast.waitFor({ timeout: 15000 });
    const box = await settledBox(toast);
    if (width < 640) assert(box && Math.round(box.x) === 8 && Math.round(box.width) === width - 16, `across the top on ${width} px, got ${JSON.stringify(box)}`);
    await page.waitForTimeout(2400);
    await shot(page, `toast-welcome-${width < 640 ? 'small' : 'wide'}-${scheme}`);
    await context.close();
  }
});

test('a newer browser build shows "Update available" until "Later"', async (ctx) => {
  await fetch(`${ctx.baseUrl}/__local/client-version`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ latest_version: { web: '9.0.0' }, update_links: { web: { web_link: 'https://corvessa.example/app' } } }),
  });
  const page = await freshSignIn(ctx, 'update@example.com', 1280, 'light');
  const popup = page.getByRole('dialog', { name: 'Update available' });
  await popup.waitFor({ timeout: 15000 });
  const wide = await settledBox(popup);
  // Bottom left, beside the 72 px navigation rail rather than over its help and profile buttons.
  assert(wide && Math.round(wide.x) === 72 + 16 && Math.round(wide.y + wide.height) === 800 - 16 && Math.round(wide.width) === 440, `bottom left, got ${JSON.stringify(wide)}`);
  await page.waitForTimeout(2500);
  await shot(page, 'update-popup-wide');

  // The welcome toast shares the top edge on small screens; close it to see the pop-up.
  await page.locator('[data-toast-type]').getByRole('button', { name: 'Close' }).click();
  await page.setViewportSize({ width: 390, height: 800 });
  await page.waitForTimeout(300);
  const small = await settledBox(popup);
  assert(small && Math.round(small.y) === 8 && Math.round(small.width) === 390 - 16, `top centre, got ${JSON.stringify(small)}`);
  await shot(page, 'update-popup-small');

  await popup.getByRole('button', { name: 'Later' }).click();
  await popup.waitFor({ state: 'detached', timeout: 2000 });
  assertEqual(await page.evaluate(() => localStorage.getItem('update-popup-dismissed-version')), '"9.0.0"', 'dismissed version');
  await page.reload();
  await page.getByRole('navigation').first().waitFor({ timeout: 15000 });
  await page.waitForTimeout(1500);
  assertEqual(await popup.count(), 0, 'pop-up after "Later" and a reload');
});

test('an unconfirmed verification shows an error toast that is announced as an alert', async (ctx) => {
  await fetch(`${ctx.baseUrl}/__local/users-mode`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ mode: 'EMAIL_NOT_VERIFIED' }) });
  for (const [width, scheme] of [
    [1280, 'light'],
    [390, 'dark'],
  ] as const) {
    const context = await ctx.browser.newContext();
    const page = await freshSignIn(ctx, `verify-${scheme}@example.com`, width, scheme, context);
    await page.getByRole('button', { name: "I've verified my email" }).click({ timeout: 15000 });
    const toast = page.locator('[data-toast-type="error"]');
    await toast.waitFor({ timeout: 10000 });
    assertEqual(await toast.getAttribute('role'), 'alert', 'error toast role');
    assert((await toast.innerText()).includes("We couldn't confirm your email yet"), 'error toast title');
    await page.waitForTimeout(400);
    await shot(page, `toast-error-${width < 640 ? 'small' : 'wide'}-${scheme}`);
    await page.keyboard.press('Tab');
    await toast.getByRole('button', { name: 'Close' }).focus();
    await page.keyboard.press('Escape');
    await toast.waitFor({ state: 'detached', timeout: 2000 });
    await context.close();
  }
});
