import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test, type TestContext } from './harness';

// Invitation links through the sign-in, and the manage-profiles dialog, in the exported client.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

const control = (ctx: TestContext, route: string, body: unknown) =>
  fetch(`${ctx.baseUrl}${route}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function requestCount(ctx: TestContext, key: string): Promise<number> {
  const { counters } = (await (await fetch(`${ctx.baseUrl}/__local/requests`)).json()) as { counters: Record<string, number> };
  return counters[key] ?? 0;
}

/** A screenshot once the start-up splash has faded out and gone. */
async function shot(page: Page, name: string, fullPage = false): Promise<void> {
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 5000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`), fullPage });
}

const storedAccountEmails = (page: Page) =>
  page.evaluate(() => (JSON.parse(localStorage.getItem('multiAccounts') ?? '[]') as { user: { email: string } }[]).map((a) => a.user.email).sort());

/** Signs a second profile in from the profile menu's "Add profile". */
async function addProfile(page: Page, email: string): Promise<void> {
  await page.getByRole('button', { name: 'Profile' }).first().click();
  await page.getByRole('menuitem', { name: /^Manage profiles$/ }).click();
  await Promise.all([page.waitForURL(/\/auth\/sign-in/, { timeout: 20000 }), page.getByRole('menuitem', { name: 'Add profile' }).click()]);
  await page.fill('input[name=email]', email);
  await Promise.all([page.waitForURL((url) => url.pathname !== '/auth/sign-in', { timeout: 20000 }), page.click('button[type=submit]')]);
  await page.getByRole('navigation').getByRole('tab', { name: 'Home' }).first().waitFor({ timeout: 20000 });
}

async function openManageProfiles(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Profile' }).first().click();
  await page.getByRole('menuitem', { name: /^Manage profiles$/ }).click();
  await page.getByRole('menuitem', { name: 'Manage profiles…' }).click();
  await page.getByRole('dialog', { name: 'Manage profiles' }).waitFor({ timeout: 10000 });
}

test('an invitation opened while signed out keeps its token through the sign-in and reaches the e-mail verification screen', async (ctx) => {
  await control(ctx, '/__local/users-mode', { mode: 'EMAIL_NOT_VERIFIED' });
  await control(ctx, '/__local/invites/tok-signed-out', { email: 'invited@example.com', has_account: true, workspace_name: 'Harbour' });
  const page = await ctx.newPage();
  await page.goto(`${ctx.baseUrl}/join?token=tok-signed-out`);
  // The login page carries the invitation into the sign-in; with an invitation it may start it by itself.
  await page.waitForURL((url) => url.pathname === '/login', { timeout: 20000 });
  assertEqual(new URL(page.url()).search, '?returnTo=%2Fjoin%3Ftoken%3Dtok-signed-out', 'login query');
  // It may also show its card first and start a moment later: the button is pressed only if it is still there.
  const onSignInPage = page.waitForURL(/\/auth\/sign-in/, { timeout: 20000 });
  await Promise.race([
    onSignInPage,
    page
      .getByRole('button', { name: 'Continue with Email' })
      .click({ timeout: 20000 })
      .catch(() => undefined),
  ]);
  await onSignInPage;
  await page.fill('input[name=email]', 'someone@example.com');
  await page.click('button[type=submit]');
  await page.waitForURL((url) => url.pathname === '/join' && url.search === '?token=tok-signed-out', { timeout: 20000 });
  // The screen resolved the token it was given: the invitation names another address.
  await page.getByText('Wrong account').waitFor({ timeout: 20000 });
  await page.getByText('This invitation was sent to invited@example.com. Sign in as that address to accept it.').waitFor();
  assert((await requestCount(ctx, 'POST /api/v1/public/invites/resolve')) >= 1, 'the invitation was resolved');
  assertEqual(await requestCount(ctx, 'POST /api/v1/users/invitations/tok-signed-out/accept'), 0, 'no acceptance before the address is verified');
});

test('the manage-profiles dialog removes a second profile and keeps the current one signed in', async (ctx) => {
  const page = await ctx.newPage();
  await signInThroughLogin(page, ctx.baseUrl, 'ann@example.com');
  await addProfile(page, 'bob@example.com');
  assertEqual(await storedAccountEmails(page), ['ann@example.com', 'bob@example.com'], 'two stored profiles');

  await openManageProfiles(page);
  const dialog = page.getByRole('dialog', { name: 'Manage profiles' });
  await dialog.getByText('ann@example.com').waitFor();
  await dialog.getByText('bob@example.com').waitFor();
  assertEqual(await dialog.getByText('Current').count(), 1, 'profiles marked current');
  await shot(page, 'profiles-manage-wide');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });

  // On a small screen the profile page holds the account menu, with the dialog behind "Manage profiles".
  await page.setViewportSize({ width: 390, height: 760 });
  await page.goto(`${ctx.baseUrl}/profile`);
  await page.getByRole('button', { name: 'Log out of all profiles' }).waitFor({ timeout: 20000 });
  await shot(page, 'profiles-page-small', true);
  await page.getByRole('button', { name: 'Manage profiles', exact: true }).click();
  await dialog.waitFor();
  await shot(page, 'profiles-manage-small');

  await dialog.getByRole('button', { name: /^Remove ann/ }).click();
  await dialog.getByText('ann@example.com').waitFor({ state: 'detached', timeout: 15000 });
  assertEqual(await storedAccountEmails(page), ['bob@example.com'], 'the remaining profile');
  await dialog.getByText('bob@example.com').waitFor();
  // The last profile's button now signs out.
  await dialog.getByRole('button', { name: /^Log out of bob/ }).waitFor();
  assertEqual(new URL(page.url()).pathname, '/profile', 'still in the application');
});

test('/join lists the pending invitations without a token, and accepting a link lands in its room', async (ctx) => {
  const page = await ctx.newPage();
  await signInThroughLogin(page, ctx.baseUrl, 'joiner@example.com');
  await control(ctx, '/__local/invitations/tok-room', { email: 'joiner@example.com', workspace_name: 'Harbour', channel_id: 'ch-harbour' });
  await control(ctx, '/__local/invitations/tok-later', { email: 'joiner@example.com', workspace_name: 'Lighthouse', role: 'GUEST' });

  await page.goto(`${ctx.baseUrl}/join`);
  await page.getByText('You’re invited').waitFor({ timeout: 20000 });
  await page.getByText('Team: Harbour').waitFor();
  await page.getByText('Team: Lighthouse').waitFor();
  await page.getByText('Invited as guest').waitFor();
  await shot(page, 'profiles-join-pending');

  await page.goto(`${ctx.baseUrl}/join?token=tok-room`);
  await page.waitForURL((url) => url.pathname === '/h/ch-harbour', { timeout: 20000 });
  assertEqual(await requestCount(ctx, 'POST /api/v1/users/invitations/tok-room/accept'), 1, 'acceptances');
  assertEqual(await requestCount(ctx, 'POST /api/v1/users/active_workspace'), 1, 'workspace switches');
});
