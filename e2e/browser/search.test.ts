import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { newRoom, storedMessages, storedText } from './chat-room-page';
import { assert, assertEqual, test } from './harness';

// The unified search against the local service: the overlay's shortcut and modes, and a sent message found and
// opened in its room at the message.

const ALEX = 'alex@northwind.studio';
const overlay = (page: Page) => page.getByTestId('search-overlay');

function searchRequests(page: Page): URL[] {
  const seen: URL[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname === '/api/v1/search') seen.push(url);
  });
  return seen;
}

async function openHome(page: Page, baseUrl: string): Promise<void> {
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/h`);
  await page.getByTestId('home-list').waitFor({ timeout: 20000 });
}

test('Ctrl+K toggles the overlay; Tab and Shift+Tab cycle its modes; one letter searches nothing', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openHome(page, baseUrl);
  const requests = searchRequests(page);

  await page.keyboard.press('Control+k');
  await overlay(page).waitFor({ timeout: 10000 });
  await page.keyboard.press('Control+k');
  await overlay(page).waitFor({ state: 'detached', timeout: 10000 });
  await page.keyboard.press('Control+k');
  await overlay(page).waitFor({ timeout: 10000 });

  const selected = () => page.locator('[data-testid^="search-mode-"][aria-selected="true"]').getAttribute('data-testid');
  assertEqual(await selected(), 'search-mode-all', 'the first mode');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('[data-testid="search-mode-messages"][aria-selected="true"]'), undefined, { timeout: 5000 });
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  await page.waitForFunction(() => document.querySelector('[data-testid="search-mode-artifacts"][aria-selected="true"]'), undefined, { timeout: 5000 });
  assert(await page.getByTestId('search-overlay-input').evaluate((el) => el === document.activeElement), 'the field keeps focus while the modes change');

  await page.keyboard.type('q');
  await page.getByText('Keep typing', { exact: true }).waitFor({ timeout: 5000 });
  assertEqual(requests.length, 0, 'search requests for one letter');

  await page.keyboard.press('Escape');
  await overlay(page).waitFor({ state: 'detached', timeout: 10000 });
});

test('a sent "quarterly report" is found by "quarterly" and opens at /q/r/{room} with the message shown', async ({ baseUrl, newPage }) => {
  const marker = `zx${Date.now().toString(36)}`;
  const roomId = await newRoom(baseUrl, `finance-${marker}`);
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/h/${roomId}?tab=home`);
  const field = page.locator('[data-testid="composer-rich-input"] [contenteditable="true"], [data-testid="composer-input"]').first();
  await field.waitFor({ timeout: 20000 });
  await field.click();
  const text = `The quarterly report for ${marker} is ready`;
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.locator('[data-testid^="message-row-"]').filter({ hasText: marker }).waitFor({ timeout: 20000 });
  await page.waitForFunction(() => !document.querySelector('[data-testid^="message-row-"][data-pending="true"]'), undefined, { timeout: 20000 });
  const messageId = (await storedMessages(baseUrl, roomId)).find((m) => storedText(m).includes(marker))?.id ?? '';
  assert(messageId, 'the message was stored');

  await page.keyboard.press('Control+k');
  await overlay(page).waitFor({ timeout: 10000 });
  await page.getByTestId('search-overlay-input').fill('quarterly');
  const row = overlay(page).locator('[data-testid="search-result-message"]').filter({ hasText: marker });
  await row.waitFor({ timeout: 15000 });
  // The match is drawn as text and marked on the client.
  assertEqual((await row.getByTestId('search-highlight').first().textContent())?.toLowerCase(), 'quarterly', 'the highlighted word');
  await row.click();

  await page.waitForURL((url) => url.pathname === `/q/r/${roomId}` && url.searchParams.get('messageId') === messageId, { timeout: 20000 });
  const url = new URL(page.url());
  assertEqual(url.searchParams.get('q'), 'quarterly', 'the query kept in the room route');
  await overlay(page).waitFor({ state: 'detached', timeout: 10000 });
  const message = page.getByTestId(`message-row-${messageId}`);
  await message.waitFor({ timeout: 20000 });
  await page.waitForFunction(
    (id) => {
      const el = document.querySelector(`[data-testid="message-row-${id}"]`);
      if (!el) return false;
      const box = el.getBoundingClientRect();
      return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
    },
    messageId,
    { timeout: 20000 },
  );
  // Beside the room, the side panel keeps the search and its results.
  await page.getByTestId('search-side-panel').locator('[data-testid="search-result-message"]').filter({ hasText: marker }).waitFor({ timeout: 15000 });
});
