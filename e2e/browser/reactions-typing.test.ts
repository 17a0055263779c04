import type { BrowserContext, Page } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, postJson } from './chat-room-page';
import { assert, assertEqual, test, type TestContext } from './harness';
import { waitFor } from './realtime-page';

// Reactions, bookmarks and the typing line in the room view, between two people's tabs.

const [ALEX, PRIYA] = SEEDED_PEOPLE;

interface Room {
  roomId: string;
  messageId: string;
}

// A channel everyone who signs in belongs to, with one message of Alex's.
async function roomWithOneMessage(baseUrl: string, name: string): Promise<Room> {
  const reply = await postJson(baseUrl, '/__local/chat/seed', { room: `${name}-${Date.now()}`, count: 1 });
  const { room_id: roomId, message_ids: ids } = (await reply.json()) as { room_id: string; message_ids: string[] };
  return { roomId, messageId: ids[0] };
}

async function openRoom(ctx: TestContext, email: string, roomId: string, messageId: string): Promise<{ context: BrowserContext; page: Page }> {
  const context = await ctx.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await signInThroughLogin(page, ctx.baseUrl, email);
  await page.goto(`${ctx.baseUrl}/h/${roomId}`);
  await page.getByTestId(`message-row-${messageId}`).waitFor({ timeout: 20000 });
  return { context, page };
}

const chipText = (page: Page, emoji: string) =>
  page.evaluate((id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null, `reaction-chip-${emoji}`);

const typingText = (page: Page) => page.evaluate(() => document.querySelector('[data-testid=typing-line-text]')?.textContent ?? null);

async function hoverRow(page: Page, messageId: string): Promise<void> {
  await page.getByTestId(`message-row-${messageId}`).hover();
  await page.getByTestId(`message-actions-${messageId}`).waitFor({ timeout: 5000 });
}

test('👍 in one tab shows "👍 1" in the other within a second, and a late reaction_update does not take it back', async (ctx) => {
  const { roomId, messageId } = await roomWithOneMessage(ctx.baseUrl, 'reactions');
  const a = await openRoom(ctx, ALEX.email, roomId, messageId);
  const b = await openRoom(ctx, PRIYA.email, roomId, messageId);
  try {
    await hoverRow(a.page, messageId);
    await a.page.getByTestId(`message-actions-${messageId}`).getByLabel('Add reaction').click();
    await a.page.getByTestId('emoji-picker').getByTestId('emoji-option-+1').click();
    const clicked = Date.now();
    await b.page.waitForFunction(() => document.querySelector('[data-testid="reaction-chip-👍"]')?.textContent === '👍1', undefined, { timeout: 1000 });
    assert(Date.now() - clicked <= 1000, 'the other tab shows the reaction within 1 s');
    assertEqual(await chipText(a.page, '👍'), '👍1', "the reacting tab's chip");
    assertEqual(await b.page.getByTestId('reaction-chip-👍').getAttribute('aria-pressed'), 'false', 'not pressed for someone who did not react');

    // An update from before the add arrives late; typing that follows it on the same stream shows it was handled.
    const late = await postJson(ctx.baseUrl, `/__local/chat/rooms/${roomId}/messages/${messageId}/stale-reaction-update`, { reactions: {}, earlier_by_ms: 200 });
    assertEqual(late.status, 200, 'the late update was sent');
    const alex = await openGateway(ctx.baseUrl, await accessToken(ctx.baseUrl, ALEX.email));
    try {
      const key = chatStreamKey(roomId);
      alex.send('subscribe', { stream_key: key });
      alex.command(key, 'typing_started', { channel_id: roomId, thread_root_id: null });
      await b.page.getByTestId('typing-line-text').waitFor({ timeout: 5000 });
    } finally {
      await alex.close();
    }
    assertEqual(await chipText(b.page, '👍'), '👍1', 'the chip after the late update');
  } finally {
    await a.context.close();
    await b.context.close();
  }
});

test('bookmarking a message says "Message bookmarked" and the service keeps it', async (ctx) => {
  const { roomId, messageId } = await roomWithOneMessage(ctx.baseUrl, 'bookmarks');
  const a = await openRoom(ctx, ALEX.email, roomId, messageId);
  try {
    await hoverRow(a.page, messageId);
    await a.page.getByTestId(`message-actions-${messageId}`).getByLabel('More').click();
    await a.page.getByRole('menuitem', { name: 'Bookmark message' }).click();
    await a.page.getByText('Message bookmarked', { exact: true }).waitFor({ timeout: 5000 });
    const token = await accessToken(ctx.baseUrl, ALEX.email);
    const ids = await waitFor(
      async () => ((await (await fetch(`${ctx.baseUrl}/api/v1/messages/${roomId}/bookmarks/ids`, { headers: { Authorization: `Bearer ${token}` } })).json()) as { message_ids: string[] }).message_ids,
      (list) => list.includes(messageId),
      5000,
      'the stored bookmark',
    );
    assertEqual(ids, [messageId], 'bookmarked ids');
    // The menu now offers to take it back.
    await a.page.keyboard.press('Escape');
    await hoverRow(a.page, messageId);
    await a.page.getByTestId(`message-actions-${messageId}`).getByLabel('More').click();
    await a.page.getByRole('menuitem', { name: 'Remove bookmark' }).waitFor({ timeout: 5000 });
  } finally {
    await a.context.close();
  }
});

test('"<Name> is typing" shows in the other tab within a second and clears 5 s after the last typing_started', async (ctx) => {
  const { roomId, messageId } = await roomWithOneMessage(ctx.baseUrl, 'typing');
  const a = await openRoom(ctx, ALEX.email, roomId, messageId);
  const b = await openRoom(ctx, PRIYA.email, roomId, messageId);
  try {
    // Typing in the composer announces it.
    const field = a.page.locator('[data-testid=composer-rich-input] [contenteditable=true], [data-testid=composer-input]').first();
    await field.click();
    await a.page.keyboard.type('On my way');
    const typed = Date.now();
    await b.page.waitForFunction((want) => document.querySelector('[data-testid=typing-line-text]')?.textContent === want, `${ALEX.name} is typing`, { timeout: 1000 });
    assert(Date.now() - typed <= 1000, 'the other tab shows the typer within 1 s');
    assertEqual(await typingText(a.page), null, 'the typer does not see themselves');
    // Emptying the field stops at once.
    await a.page.keyboard.press('Control+A');
    await a.page.keyboard.press('Backspace');
    await b.page.waitForFunction(() => !document.querySelector('[data-testid=typing-line-text]'), undefined, { timeout: 2000 });

    // A typing_started never followed by typing_stopped lapses after 5 s.
    const alex = await openGateway(ctx.baseUrl, await accessToken(ctx.baseUrl, ALEX.email));
    try {
      const key = chatStreamKey(roomId);
      alex.send('subscribe', { stream_key: key });
      alex.command(key, 'typing_started', { channel_id: roomId, thread_root_id: null });
      const sent = Date.now();
      await b.page.getByTestId('typing-line-text').waitFor({ timeout: 1000 });
      await b.page.waitForFunction(() => !document.querySelector('[data-testid=typing-line-text]'), undefined, { timeout: 8000 });
      const lasted = Date.now() - sent;
      assert(lasted >= 4500 && lasted <= 6500, `the line cleared ${lasted} ms after typing_started (about 5000 expected)`);
    } finally {
      await alex.close();
    }
  } finally {
    await a.context.close();
    await b.context.close();
  }
});
