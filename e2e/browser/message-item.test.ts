import type { CDPSession, Page } from 'playwright-core';

import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, postJson } from './chat-room-page';
import { assertEqual, test, type TestContext } from './harness';

// The message row's own actions in the room view: the sheet a long press opens on a touch screen (and the click
// that ends the press, which must not reach what lies under the finger), and the hover toolbar with a pointer.

const [ALEX, PRIYA] = SEEDED_PEOPLE;

async function roomWithOneMessage(baseUrl: string, name: string): Promise<{ roomId: string; messageId: string }> {
  const reply = await postJson(baseUrl, '/__local/chat/seed', { room: `${name}-${Date.now()}`, count: 1 });
  const { room_id: roomId, message_ids: ids } = (await reply.json()) as { room_id: string; message_ids: string[] };
  return { roomId, messageId: ids[0] };
}

async function react(baseUrl: string, email: string, roomId: string, messageId: string, emoji: string): Promise<void> {
  const token = await accessToken(baseUrl, email);
  const reply = await fetch(`${baseUrl}/api/v1/messages/${roomId}/${messageId}/reactions`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ emoji, action: 'add' }),
  });
  if (!reply.ok) throw new Error(`reacting: ${reply.status}`);
}

async function openRoom(ctx: TestContext, email: string, roomId: string, messageId: string, touch: boolean): Promise<Page> {
  const context = await ctx.browser.newContext(touch ? { viewport: { width: 400, height: 800 }, hasTouch: true, isMobile: true } : { viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await signInThroughLogin(page, ctx.baseUrl, email);
  await page.goto(`${ctx.baseUrl}/h/${roomId}`);
  await page.getByTestId(`message-row-${messageId}`).waitFor({ timeout: 20000 });
  return page;
}

/** A finger held on a point for `ms`, then lifted: the browser's own touch events and the click that follows. */
async function press(cdp: CDPSession, page: Page, x: number, y: number, ms: number): Promise<void> {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.waitForFunction((until) => Date.now() >= until, Date.now() + ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a long press opens the actions sheet, and the lift does not toggle the reaction chip under the finger', async (ctx) => {
  const { roomId, messageId } = await roomWithOneMessage(ctx.baseUrl, 'long-press');
  await react(ctx.baseUrl, PRIYA.email, roomId, messageId, '👍');
  const page = await openRoom(ctx, ALEX.email, roomId, messageId, true);
  try {
    const chip = page.getByTestId('reaction-chip-👍');
    await page.waitForFunction(() => document.querySelector('[data-testid="reaction-chip-👍"]')?.textContent === '👍1', undefined, { timeout: 10000 });
    const box = (await chip.boundingBox())!;
    const cdp = await page.context().newCDPSession(page);
    await press(cdp, page, box.x + box.width / 2, box.y + box.height / 2, 650);
    await page.getByTestId(`message-sheet-${messageId}`).waitFor({ timeout: 3000 });
    await page.getByRole('dialog').getByText('More actions').waitFor();
    await page.getByTestId(`quick-reactions-${messageId}`).waitFor();
    // A short tap is an ordinary tap: no sheet, and the chip toggles. Had the lift above reached the chip, Alex's
    // reaction would have been added then and this tap would take it back.
    await page.getByRole('dialog').getByLabel('Close').first().click();
    await page.getByTestId(`message-sheet-${messageId}`).waitFor({ state: 'detached', timeout: 3000 });
    await press(cdp, page, box.x + box.width / 2, box.y + box.height / 2, 60);
    await page.waitForFunction(() => document.querySelector('[data-testid="reaction-chip-👍"]')?.textContent === '👍2', undefined, { timeout: 5000 });
    assertEqual(await page.getByTestId(`message-sheet-${messageId}`).count(), 0, 'no sheet after a tap');
  } finally {
    await page.context().close();
  }
});

test('with a pointer the hovered row shows its toolbar: "Add reaction" until the message has one, then the chip', async (ctx) => {
  const { roomId, messageId } = await roomWithOneMessage(ctx.baseUrl, 'toolbar');
  const page = await openRoom(ctx, PRIYA.email, roomId, messageId, false);
  try {
    await page.getByTestId(`message-row-${messageId}`).hover();
    const toolbar = page.getByTestId(`message-actions-${messageId}`);
    await toolbar.waitFor({ timeout: 5000 });
    assertEqual(await toolbar.getByLabel('Edit message').count(), 0, "no editing someone else's message");
    await toolbar.getByLabel('Add reaction').click();
    // The toolbar's "Add reaction" opens the emoji picker.
    await page.getByTestId('emoji-picker').getByTestId('emoji-option-tada').click();
    await page.waitForFunction(() => document.querySelector('[data-testid="reaction-chip-🎉"]')?.textContent === '🎉1', undefined, { timeout: 5000 });
    await page.mouse.move(5, 5);
    await page.getByTestId(`message-row-${messageId}`).hover();
    await toolbar.waitFor({ timeout: 5000 });
    assertEqual(await toolbar.getByLabel('Add reaction').count(), 0, 'reactions are added from the row once it has one');
  } finally {
    await page.context().close();
  }
});
