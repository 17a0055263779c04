import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, newRoom, storedMessages, storedText } from './chat-room-page';
import { assert, assertEqual, test, type TestContext } from './harness';

// A colleague's message naming a connector, in the room view: drawn as a chip inside the line of text when the
// plugins feature is on (the cube and "Details unavailable" while no connector catalogue is installed), and as the
// plain mention link when it is off.

const ARTIFACTS = path.resolve(__dirname, '..', 'artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

const [ALEX, PRIYA] = SEEDED_PEOPLE;
const TEXT = 'Can you run {/}[GitHub](gh-main) against the release branch and post what it finds?';
const CHIP = '[aria-label="Mention: /GitHub"]';

const setFlags = (ctx: TestContext, body: unknown) =>
  fetch(`${ctx.baseUrl}/__local/feature-flags`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function roomWithMention(ctx: TestContext): Promise<string> {
  const priyaToken = await accessToken(ctx.baseUrl, PRIYA.email);
  const roomId = await newRoom(ctx.baseUrl, `connector-chips-${Date.now()}`);
  const priya = await openGateway(ctx.baseUrl, priyaToken);
  try {
    priya.command(chatStreamKey(roomId), 'send_message', { message: TEXT, original_message_id: 'chip-1', send_request_id: 'chip-1', thread_root_id: null });
    for (let i = 0; ; i += 1) {
      if ((await storedMessages(ctx.baseUrl, roomId)).some((m) => storedText(m) === TEXT)) break;
      assert(i < 200, 'the message is stored');
      await new Promise((r) => setTimeout(r, 25));
    }
  } finally {
    await priya.close();
  }
  return roomId;
}

async function openRoom(ctx: TestContext, roomId: string, page: Page): Promise<Page> {
  await signInThroughLogin(page, ctx.baseUrl, ALEX.email);
  await page.goto(`${ctx.baseUrl}/h/${roomId}`);
  await page.getByText('against the release branch', { exact: false }).first().waitFor({ timeout: 20000 });
  return page;
}

test('with plugins on, a connector mention is a chip on the text line: cube, name, "Details unavailable"', async (ctx) => {
  assertEqual((await setFlags(ctx, { is_internal: true, defaults: { plugins: true } })).status, 200, 'the flags');
  // Twice the pixels, so the screenshots show the chip's edges and alignment.
  const context = await ctx.browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2, reducedMotion: 'reduce' });
  try {
    const roomId = await roomWithMention(ctx);
    const page = await openRoom(ctx, roomId, await context.newPage());
    const chip = page.locator(CHIP);
    await chip.waitFor({ timeout: 20000 });
    assertEqual(await chip.getAttribute('title'), 'Details unavailable', 'the tooltip');
    assertEqual(await chip.getAttribute('data-mention-url'), 'mention://gh-main?type=connector', 'the mention address');
    // The "/" is kept in the text for copying, inline and not drawn.
    assertEqual(await chip.innerText(), '/GitHub', "the chip's text");
    assertEqual(await chip.locator('span', { hasText: /^\/$/ }).evaluate((el) => el.getBoundingClientRect().width), 0, 'the width of the "/"');
    assertEqual(await chip.locator('a').count(), 0, 'details links');
    assertEqual(await chip.locator('svg').count(), 1, 'the cube icon');

    // On the line: the name sits on the text's baseline and the chip is no taller than the line box.
    const geometry = await chip.evaluate((el) => {
      const name = el.lastElementChild as HTMLElement;
      const probe = document.createElement('span');
      probe.textContent = 'x';
      el.after(probe);
      // A zero-height inline block sits with its bottom on the baseline of the text around it.
      const [nameBaseline, textBaseline] = [name, probe].map((node) => {
        const mark = document.createElement('span');
        mark.style.display = 'inline-block';
        mark.style.height = '0';
        node.appendChild(mark);
        const y = mark.getBoundingClientRect().bottom;
        mark.remove();
        return y;
      });
      probe.remove();
      return {
        nameBaseline,
        textBaseline,
        chipHeight: el.getBoundingClientRect().height,
        lineHeight: parseFloat(getComputedStyle(el.parentElement as HTMLElement).lineHeight),
        icon: (el.querySelector('svg') as SVGElement).getBoundingClientRect().width,
      };
    });
    assert(Math.abs(geometry.nameBaseline - geometry.textBaseline) <= 1, `the chip's name on the text baseline: ${JSON.stringify(geometry)}`);
    assert(geometry.chipHeight <= geometry.lineHeight + 1, `the chip fits the line: ${JSON.stringify(geometry)}`);
    assertEqual(geometry.icon, 16, 'the icon width');

    for (const [scheme, width] of [['light', 1280], ['dark', 1280], ['light', 640], ['dark', 640]] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.setViewportSize({ width, height: 800 });
      await chip.waitFor();
      const row = page.locator('[data-testid^="message-row-"]', { has: chip });
      await row.screenshot({ path: path.join(ARTIFACTS, `connector-chip-${scheme}-${width}.png`) });
    }
  } finally {
    await context.close();
    await setFlags(ctx, {});
  }
});

test('with plugins off, the same mention stays the plain mention link', async (ctx) => {
  const roomId = await roomWithMention(ctx);
  const page = await openRoom(ctx, roomId, await ctx.newPage());
  await page.getByRole('link', { name: '/GitHub' }).waitFor({ timeout: 20000 });
  assertEqual(await page.locator(CHIP).count(), 0, 'chips');
});
