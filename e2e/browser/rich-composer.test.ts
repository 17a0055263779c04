import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test, type TestContext } from './harness';

// The rich editor in Chromium: real typing into its contenteditable, the keys the browser delivers, and how it
// looks in both colour schemes at wide and phone width.

const SCRIPT_PATH = '/__e2e/realtime.js';
const SHOTS = process.env.RICH_COMPOSER_SHOTS;
let script: Promise<string> | undefined;

async function openRich(ctx: TestContext, search: string, width = 1280): Promise<Page> {
  script ??= bundleForBrowser(path.join(__dirname, 'pages', 'rich-composer.tsx'), {
    'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts'),
  });
  const body = await script;
  const page = await ctx.newPage();
  await page.setViewportSize({ width, height: 700 });
  await page.route((url) => url.pathname === SCRIPT_PATH, (route) => route.fulfill({ contentType: 'text/javascript', body }));
  await page.goto(`${ctx.baseUrl}/__local/realtime/page?${search}`);
  await page.waitForFunction(() => window.__rich?.ready === true);
  await page.locator('[data-testid="rich-message-input"]').click();
  return page;
}

const sent = (page: Page) => page.evaluate(() => window.__rich.sent);
const markdown = (page: Page) => page.evaluate(() => window.__rich.markdown());

test('rich editor: Enter sends, clears and keeps focus; Shift+Enter starts a new line', async (ctx) => {
  const page = await openRich(ctx, 'enter=send');
  await page.keyboard.type('first line');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('second');
  assertEqual(await markdown(page), 'first line\n\nsecond', 'the text after Shift+Enter');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.__rich.sent.length === 1);
  assertEqual(await sent(page), ['first line\n\nsecond'], 'what Enter sent');
  await page.waitForFunction(() => window.__rich.markdown() === '');
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'rich-message-input');
  await page.keyboard.type('again');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.__rich.sent.length === 2);
  assertEqual((await sent(page))[1], 'again', 'the second send');
});

test('rich editor: with the newline behaviour Enter makes a new line and Ctrl+Enter sends', async (ctx) => {
  const page = await openRich(ctx, 'enter=newline');
  await page.keyboard.type('a');
  await page.keyboard.press('Enter');
  await page.keyboard.type('b');
  assertEqual(await sent(page), [], 'nothing sent by Enter');
  assertEqual(await markdown(page), 'a\n\nb', 'Enter made a new line');
  await page.keyboard.press('Control+Enter');
  await page.waitForFunction(() => window.__rich.sent.length === 1);
  assertEqual(await sent(page), ['a\n\nb'], 'what Ctrl+Enter sent');
});

test('rich editor: shortcuts format typed text and the toolbar shows the state', async (ctx) => {
  const page = await openRich(ctx, 'toolbar=1');
  await page.keyboard.press('Control+b');
  await page.keyboard.type('bold');
  await page.keyboard.press('Control+b');
  await page.keyboard.type(' then ');
  await page.keyboard.press('Control+Shift+c');
  await page.keyboard.type('code');
  assertEqual(await markdown(page), '**bold** then `code`', 'marks from shortcuts');
  const pressed = await page.locator('[data-testid="rich-format-inline-code"]').getAttribute('aria-pressed');
  assertEqual(pressed, 'true', 'inline code shows as active');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+Shift+8');
  assertEqual(await markdown(page), '- **bold** then `code`', 'a bulleted list from Ctrl+Shift+8');
});

test('rich editor: typing stops at 60000 characters with the too-long toast', async (ctx) => {
  const page = await openRich(ctx, 'fill=59999');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('bc');
  assertEqual((await markdown(page)).length, 60000, 'the text stops at the limit');
  await page.locator('[data-toast-type="error"]', { hasText: 'Message too long' }).waitFor({ timeout: 5000 });
});

test('rich editor: looks finished in light and dark, wide and phone', async (ctx) => {
  for (const scheme of ['light', 'dark'] as const) {
    for (const width of [1280, 390]) {
      const text = encodeURIComponent('Plan for **today** with {@}[Ann](u1):\n\n- [ ] check `build`\n- [x] write [notes](https://example.com)\n\n> quoted');
      const page = await openRich(ctx, `scheme=${scheme}&toolbar=1&text=${text}`, width);
      const frame = await page.locator('[data-testid="composer-frame"]').boundingBox();
      assert(frame && frame.width <= width, `the composer fits a ${width} px window`);
      const toolbar = await page.locator('[data-testid="rich-formatting-toolbar"]').boundingBox();
      assert(toolbar && toolbar.width <= width, 'the toolbar wraps inside the window');
      if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `rich-${scheme}-${width}.png`) });
      await page.keyboard.press('Control+Shift+u');
      const dialog = await page.locator('[data-testid="rich-link-dialog"]').boundingBox();
      assert(dialog && dialog.width <= width, 'the link form fits the window');
      if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `rich-link-${scheme}-${width}.png`) });
      await page.close();
    }
  }
});

test('rich editor: pasting keeps mentions and reads plain text as markdown', async (ctx) => {
  await ctx.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ctx.baseUrl });
  const page = await openRich(ctx, `text=${encodeURIComponent('hi {@}[Ann](u1)')}`);
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' ');
  await page.keyboard.press('Control+v');
  await page.waitForFunction(() => window.__rich.markdown().includes('hi {@}[Ann](u1) hi'), undefined, { timeout: 5000 }).catch(() => undefined);
  assertEqual(await markdown(page), 'hi {@}[Ann](u1) hi {@}[Ann](u1)', 'the pasted copy');
  await page.evaluate(() => navigator.clipboard.writeText('**bold** <b>raw</b>'));
  await page.keyboard.press('Control+v');
  await page.waitForFunction(() => window.__rich.markdown().endsWith('raw\\</b\\>'), undefined, { timeout: 5000 }).catch(() => undefined);
  assertEqual(await markdown(page), 'hi {@}[Ann](u1) hi {@}[Ann](u1)**bold** \\<b\\>raw\\</b\\>', 'pasted markdown text');
});
