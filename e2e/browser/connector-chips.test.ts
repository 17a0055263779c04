import { mkdirSync } from 'node:fs';
import path from 'node:path';

import type { BrowserContext, Page } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { bundleForBrowser } from './bundle';
import { accessToken, newRoom, storedMessages, storedText } from './chat-room-page';
import { assert, assertEqual, test, type TestContext } from './harness';
import { waitFor } from './realtime-page';

// A colleague's message naming a connector, in the room view: drawn as a chip inside the line of text when the
// plugins feature is on (the cube and "Details unavailable" while no connector catalogue is installed), and as the
// plain mention link when it is off. On the markdown test page, with a catalogue installed: the connector's icon,
// the cube when the icon fails, and the details page in a new tab that cannot reach back.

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
    await waitFor(() => storedMessages(ctx.baseUrl, roomId), (messages) => messages.some((m) => storedText(m) === TEXT), 20000, 'the message stored');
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

/** The browser's own copy of the message, pasted into both composer inputs, gives back the stored mentions. */
async function copiesBackAsMentions(ctx: TestContext, context: BrowserContext, page: Page): Promise<void> {
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ctx.baseUrl });
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector('#m0 [data-testid="markdown"]') as Node);
    window.getSelection()?.removeAllRanges();
    window.getSelection()?.addRange(range);
  });
  await page.keyboard.press('Control+C');
  const copied = await page.evaluate(async () => {
    const [item] = await navigator.clipboard.read();
    return { html: await (await item.getType('text/html')).text(), text: await (await item.getType('text/plain')).text() };
  });
  assert(copied.text.includes('Ask /GitHub to open'), `the copied text keeps the "/" on the line: ${JSON.stringify(copied.text)}`);

  const composer = await context.newPage();
  await composer.route((url) => url.pathname === SCRIPT_PATH, async (route) => route.fulfill({ contentType: 'text/javascript', body: await composerScript() }));
  await composer.goto(`${ctx.baseUrl}/__local/realtime/page?connectors=1`);
  await composer.waitForFunction(() => window.__paste?.ready === true);
  for (const input of ['[data-testid="composer-input"]', '[data-testid="rich-message-input"]']) {
    await composer.locator(input).focus();
    await composer.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.setData('text/html', data.html);
      transfer.setData('text/plain', data.text);
      document.activeElement!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
    }, copied);
  }
  const expected = 'Ask {/}[GitHub](gh1) to open the pull request, then tell {/}[Linear](lin) it is ready for review.';
  const plain = await waitFor(() => composer.evaluate(() => window.__paste.plain()), (text) => text !== '', 10000, 'the plain paste');
  assertEqual(plain.trim(), expected, 'the plain field after the paste');
  const rich = await waitFor(() => composer.evaluate(() => window.__paste.rich()), (text) => text !== '', 10000, 'the rich paste');
  assertEqual(rich.trim(), expected, 'the rich editor after the paste');
  await composer.close();
}

const SCRIPT_PATH = '/__e2e/realtime.js';
let composerBundle: Promise<string> | undefined;
const composerScript = () =>
  (composerBundle ??= bundleForBrowser(path.join(__dirname, 'pages', 'paste-composer.tsx'), { 'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts') }));

const PAGE_PATH = '/__e2e/connector-chips';
const ICON_PATH = '/__e2e/connector-icons/';
const DOCS = 'https://docs.connectors.test/github';
const ICON_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16" rx="3" fill="#24292f"/><circle cx="8" cy="8" r="4" fill="#fff"/></svg>';

test('with a connector catalogue: its icon at 16 px, the cube when the icon fails, details in a new tab without an opener', async (ctx) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'markdown.tsx'));
  const catalog = {
    customMcp: [
      { id: 'gh1', name: 'GitHub', url: 'https://mcp.connectors.test', kind: 'app', enabled: true, trusted: true, iconUrl: `${ctx.baseUrl}${ICON_PATH}gh.svg`, detailsUrl: DOCS },
      { id: 'lin', name: 'Linear', url: 'https://mcp.connectors.test', kind: 'app', enabled: true, trusted: true, iconUrl: `${ctx.baseUrl}${ICON_PATH}missing.svg`, detailsUrl: null },
    ],
    integrations: [],
  };
  const messages = ['Ask {/}[GitHub](gh1) to open the pull request, then tell {/}[Linear](lin) it is ready for review.'];
  for (const dark of [false, true]) {
    const context = await ctx.browser.newContext({ viewport: { width: 900, height: 400 }, deviceScaleFactor: 2 });
    try {
      const html =
        '<!doctype html><html><head><meta charset="utf-8">' +
        `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: ctx.baseUrl })};window.__DARK__=${dark};window.__PLUGINS__=true;` +
        `window.__MESSAGES__=${JSON.stringify(messages)};window.__CONNECTORS__=${JSON.stringify(catalog)};</script>` +
        `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
      await context.route(
        (url) => url.pathname.startsWith(PAGE_PATH),
        (route) => {
          const isScript = new URL(route.request().url()).pathname.endsWith('.js');
          return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
        },
      );
      await context.route(
        (url) => url.pathname.startsWith(ICON_PATH),
        (route) => (route.request().url().endsWith('/gh.svg') ? route.fulfill({ contentType: 'image/svg+xml', body: ICON_SVG }) : route.fulfill({ status: 404, body: '' })),
      );
      await context.route(`${DOCS}**`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>GitHub connector</title>' }));
      const page = await context.newPage();
      await page.goto(`${ctx.baseUrl}${PAGE_PATH}`);

      const github = page.locator('[aria-label="Mention: /GitHub"]');
      const linear = page.locator('[aria-label="Mention: /Linear"]');
      await github.locator('img').waitFor({ timeout: 20000 });
      await page.waitForFunction(() => (document.querySelector('[aria-label="Mention: /GitHub"] img') as HTMLImageElement | null)?.complete === true);
      const icon = await github.locator('img').evaluate((img: HTMLImageElement) => ({ width: img.getBoundingClientRect().width, natural: img.naturalWidth }));
      assert(icon.width === 16 && icon.natural > 0, `the icon is loaded and 16 px wide: ${JSON.stringify(icon)}`);
      assertEqual(await github.getAttribute('title'), null, 'the tooltip of a chip with details');
      // The failed icon is replaced by the cube.
      await linear.locator('svg').waitFor({ timeout: 10000 });
      assertEqual(await linear.locator('img').count(), 0, 'a failed icon left in place');
      assertEqual(await linear.getAttribute('title'), 'Details unavailable', 'the tooltip without details');
      await page.locator('#m0').screenshot({ path: path.join(ARTIFACTS, `connector-chip-catalogue-${dark ? 'dark' : 'light'}.png`) });

      const link = github.getByRole('link', { name: 'GitHub' });
      assertEqual(await link.getAttribute('rel'), 'noopener noreferrer', 'rel');
      const [tab] = await Promise.all([context.waitForEvent('page'), link.click()]);
      await tab.waitForLoadState();
      assertEqual(tab.url(), DOCS, 'the details page');
      assertEqual(await tab.evaluate(() => window.opener), null, 'the opener of the details tab');
      assertEqual(page.url(), `${ctx.baseUrl}${PAGE_PATH}`, 'the page with the chip stays');
      if (!dark) await copiesBackAsMentions(ctx, context, page);
    } finally {
      await context.close();
    }
  }
});
