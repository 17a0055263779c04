import type { Page } from 'playwright-core';

import { assert, assertEqual, test, type TestContext } from './harness';

// The account gates and the shared heartbeat, in the exported client against the local service.

const HEARTBEAT_PATH = '/api/v1/users/me/state/heartbeat';

async function signIn(page: Page, ctx: TestContext, email: string): Promise<void> {
  await page.goto(`${ctx.baseUrl}/login`);
  const button = page.getByRole('button', { name: 'Continue with Email' });
  await button.waitFor({ timeout: 20000 });
  await Promise.all([page.waitForURL(/\/auth\/sign-in/, { timeout: 20000 }), button.click()]);
  await page.fill('input[name=email]', email);
  await Promise.all([page.waitForURL(/\/login\?/), page.click('button[type=submit]')]);
}

const setUsersMode = (ctx: TestContext, mode: string | null) =>
  fetch(`${ctx.baseUrl}/__local/users-mode`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ mode }) });

async function counter(ctx: TestContext, key: string): Promise<number> {
  const { counters } = (await (await fetch(`${ctx.baseUrl}/__local/requests`)).json()) as { counters: Record<string, number> };
  return counters[key] ?? 0;
}

async function visibleButtons(page: Page): Promise<string[]> {
  const buttons = page.getByRole('button');
  const names: string[] = [];
  for (let i = 0; i < (await buttons.count()); i++) {
    const button = buttons.nth(i);
    if (await button.isVisible()) names.push((await button.textContent())?.trim() ?? '');
  }
  return names;
}

test('a waitlisted account sees "You\'re on the waitlist" with only "Sign out"', async (ctx) => {
  await setUsersMode(ctx, 'waitlisted');
  const page = await ctx.newPage();
  await signIn(page, ctx, 'wait@example.com');
  await page.getByText("You're on the waitlist").waitFor({ timeout: 20000 });
  await page.getByText("Your account is waiting for approval. We'll let you know when it's ready.").waitFor();
  assertEqual(await visibleButtons(page), ['Sign out'], 'buttons on the waitlist screen');
});

test('a deleted account restores once with "Restore Account" and enters the app', async (ctx) => {
  await setUsersMode(ctx, 'ACCOUNT_DELETED');
  const page = await ctx.newPage();
  await signIn(page, ctx, 'gone@example.com');
  await page.getByText('Account Deleted').waitFor({ timeout: 20000 });
  await page.getByText('You can restore your account to continue using it.').waitFor();
  await page.getByRole('button', { name: 'Restore Account' }).click();
  await page.getByRole('navigation').getByRole('tab', { name: 'Home' }).waitFor({ timeout: 20000 });
  assert(!(await page.getByText('Account Deleted').isVisible()), 'the deleted-account screen is gone');
  assertEqual(await counter(ctx, 'POST /api/v1/users/restore'), 1, 'restore calls');
});

test('two tabs of one account send one heartbeat per window between them', async (ctx) => {
  const intervalMs = 3000;
  // The page's runtime settings are written by the service; the test adds a short heartbeat window to them.
  // A plain script: the test runner's compiled functions carry helpers the page does not have.
  await ctx.context.addInitScript(`(() => {
    let env;
    Object.defineProperty(window, '__RUNTIME_ENV__', {
      configurable: true,
      get: () => env,
      set: (value) => { env = { ...value, EXPO_PUBLIC_HEARTBEAT_INTERVAL_MS: '${intervalMs}' }; },
    });
  })();`);
  const first = await ctx.newPage();
  await signIn(first, ctx, 'beat@example.com');
  await first.waitForURL((url) => url.pathname === '/h', { timeout: 20000 });
  const second = await ctx.newPage();
  await second.goto(`${ctx.baseUrl}/h`);
  for (const page of [first, second]) await page.getByRole('navigation').getByRole('tab', { name: 'Home' }).waitFor({ timeout: 20000 });

  const sent: { tab: number; at: number }[] = [];
  [first, second].forEach((page, tab) =>
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === HEARTBEAT_PATH) sent.push({ tab, at: Date.now() });
    }),
  );
  const before = await counter(ctx, `POST ${HEARTBEAT_PATH}`);
  const started = Date.now();
  const runMs = 3.5 * intervalMs;
  while (Date.now() - started < runMs) {
    await first.keyboard.press('Shift');
    await second.keyboard.press('Shift');
    await first.waitForTimeout(100);
  }
  await first.waitForTimeout(500);
  const count = (await counter(ctx, `POST ${HEARTBEAT_PATH}`)) - before;
  // Typing for 3.5 windows: one heartbeat per window, whichever tab's turn it was.
  assert(count >= 3 && count <= 4, `heartbeats over ${runMs} ms: ${count} (${JSON.stringify(sent)})`);
  assertEqual(sent.length, count, 'heartbeats seen by the pages');
  for (let i = 1; i < sent.length; i++) {
    assert(sent[i].at - sent[i - 1].at >= intervalMs - 250, `heartbeats ${sent[i - 1].at} and ${sent[i].at} share a window`);
  }
});
