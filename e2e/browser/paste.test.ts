import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test, type TestContext } from './harness';

// Paste and copy in both composer inputs, with the clipboard events the browser delivers to them.

const SCRIPT_PATH = '/__e2e/realtime.js';
const PLAIN = '[data-testid="composer-input"]';
const RICH = '[data-testid="rich-message-input"]';
const MENTION_MIME = 'application/x-corvessa-mention-rich-text';
let script: Promise<string> | undefined;

async function openInputs(ctx: TestContext, search: Record<string, string> = {}): Promise<Page> {
  script ??= bundleForBrowser(path.join(__dirname, 'pages', 'paste-composer.tsx'), {
    'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts'),
  });
  const body = await script;
  const page = await ctx.newPage();
  await page.route((url) => url.pathname === SCRIPT_PATH, (route) => route.fulfill({ contentType: 'text/javascript', body }));
  await page.goto(`${ctx.baseUrl}/__local/realtime/page?${new URLSearchParams(search).toString()}`);
  await page.waitForFunction(() => window.__paste?.ready === true);
  return page;
}

/** Pastes the given clipboard types into the focused input, as the browser's paste event. */
async function paste(page: Page, entries: Record<string, string>): Promise<void> {
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    for (const [type, value] of Object.entries(data)) transfer.setData(type, value);
    document.activeElement!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
  }, entries);
}

/** Copies the focused input's selection and returns what landed on the clipboard, by type. */
async function copy(page: Page): Promise<Record<string, string>> {
  return page.evaluate(() => {
    const transfer = new DataTransfer();
    const event = new ClipboardEvent('copy', { clipboardData: transfer, bubbles: true, cancelable: true });
    document.activeElement!.dispatchEvent(event);
    // A copy the page leaves alone carries the selected text, as the browser would write it.
    if (!event.defaultPrevented) return { 'text/plain': String(window.getSelection() ?? (document.activeElement as HTMLTextAreaElement).value) };
    return Object.fromEntries(transfer.types.map((type) => [type, transfer.getData(type)]));
  });
}

async function selectPlain(page: Page, start: number, end: number): Promise<void> {
  await page.locator(PLAIN).focus();
  await page.evaluate(({ s, e }) => window.__paste.selectPlain(s, e), { s: start, e: end });
}

/** Selects `word` in the rich editor's first paragraph and waits until the editor has taken the selection. */
async function selectRich(page: Page, word: string): Promise<void> {
  await page.locator(RICH).focus();
  await page.evaluate(
    ({ selector, w }) => {
      const p = document.querySelector(`${selector} p`)!;
      const node = p.firstChild!;
      const at = node.textContent!.indexOf(w);
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + w.length);
      document.getSelection()!.removeAllRanges();
      document.getSelection()!.addRange(range);
    },
    { selector: RICH, w: word },
  );
  // The editor reads the selection on the next selectionchange; two frames later it has it.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.waitForFunction((w) => document.getSelection()?.toString() === w, word);
}

const plainText = (page: Page) => page.evaluate(() => window.__paste.plain());
const richText = (page: Page) => page.evaluate(() => window.__paste.rich());

test('paste: a URL over a selection becomes a link; with no selection it is pasted as text', async (ctx) => {
  const page = await openInputs(ctx, { plain: 'see docs', rich: 'see docs' });
  await selectPlain(page, 4, 8);
  await paste(page, { 'text/plain': 'https://example.com/guide' });
  await page.waitForFunction(() => window.__paste.plain() !== 'see docs');
  assertEqual(await plainText(page), 'see [docs](https://example.com/guide)', 'the plain field over a selection');
  await page.keyboard.press('End');
  await paste(page, { 'text/plain': ' https://example.com/more' });
  await page.waitForFunction(() => window.__paste.plain().endsWith('more'));
  assertEqual(await plainText(page), 'see [docs](https://example.com/guide) https://example.com/more', 'the plain field with no selection');

  await selectRich(page, 'docs');
  await paste(page, { 'text/plain': 'https://example.com/guide' });
  await page.waitForFunction(() => window.__paste.rich() !== 'see docs');
  assertEqual(await richText(page), 'see [docs](https://example.com/guide)', 'the rich editor over a selection');
  assertEqual(await page.locator(`${RICH} a`).getAttribute('href'), 'https://example.com/guide', 'the link in the editor');
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.getSelection()?.isCollapsed === true);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await paste(page, { 'text/plain': 'https://example.com/more' });
  await page.waitForFunction(() => window.__paste.rich().includes('more'));
  assertEqual(await page.locator(`${RICH} a`).count(), 1, 'no second link in the rich editor');
  const shown = await page.locator(RICH).innerText();
  assert(shown.trim().endsWith('https://example.com/more'), `the URL pasted as text: ${JSON.stringify(shown)}`);

  await selectPlain(page, 0, 3);
  await paste(page, { 'text/plain': 'javascript:alert(1)' });
  await page.waitForFunction(() => window.__paste.plain().startsWith('javascript'));
  assert(!(await plainText(page)).includes('](javascript'), 'a javascript: address never becomes a link');
});

test('paste: formatted HTML pasted into a code block becomes plain text, one paragraph per line', async (ctx) => {
  const page = await openInputs(ctx, { rich: '```\nstart\n```' });
  await page.locator(`${RICH} pre`).click();
  await page.keyboard.press('End');
  await paste(page, {
    'text/html': '<meta charset="utf-8"><style>b{}</style><p><b>bold</b> and <i>italic</i></p><ul><li>item</li></ul><p>last<br>line</p>',
    'text/plain': '',
  });
  await page.waitForFunction(() => window.__paste.rich().includes('line'));
  assertEqual(await richText(page), '```\nstartbold and italic\nitem\nlast\nline\n```', 'the code block after the paste');
  assertEqual(await page.locator(`${RICH} pre b, ${RICH} pre strong, ${RICH} pre em, ${RICH} pre li`).count(), 0, 'no formatting inside the code');
});

test('paste: copying half a mention gives plain text only; a whole one carries the mention form', async (ctx) => {
  const text = 'hi {@}[Alice](u1) there';
  const page = await openInputs(ctx, { plain: text });
  await page.locator(`${PLAIN} mention[data-mention-id="u1"]`).waitFor();
  // The plain field shows the mention as one chip: a range reaching into it takes the chip whole or leaves it out,
  // and text beside the chip is plain text only.
  await selectPlain(page, 17, 23);
  const beside = await copy(page);
  assertEqual(Object.keys(beside), ['text/plain'], 'only plain text beside the mention');
  assertEqual(beside['text/plain'], ' there', 'the copied characters');

  await selectPlain(page, 0, 17);
  const whole = await copy(page);
  assertEqual(whole['text/plain'], 'hi @Alice', 'the plain text of a whole mention');
  assertEqual(JSON.parse(whole[MENTION_MIME]), { version: 1, plainText: 'hi @Alice', richText: 'hi {@}[Alice](u1)' }, 'the mention form');

  // Pasted back, into either input, the mention is intact.
  await selectPlain(page, text.length, text.length);
  await paste(page, whole);
  await page.waitForFunction((t) => window.__paste.plain().length > t.length, text);
  assertEqual(await plainText(page), `${text}hi {@}[Alice](u1)`, 'the plain field after pasting the copy');
  await page.locator(RICH).click();
  await paste(page, whole);
  await page.waitForFunction(() => window.__paste.rich() !== '');
  assertEqual(await richText(page), 'hi {@}[Alice](u1)', 'the rich editor after pasting the copy');
  assertEqual(await page.locator(`${RICH} mention`).count(), 1, 'a mention chip in the rich editor');

  // Copied from the rich editor, the chip carries the mention form too; plain text alone leaves it out.
  await page.keyboard.press('Control+a');
  await page.waitForFunction(() => document.getSelection()?.isCollapsed === false);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const fromRich = await copy(page);
  assertEqual(fromRich['text/plain'], 'hi @Alice', 'the rich copy as plain text');
  assertEqual(JSON.parse(fromRich[MENTION_MIME]), { version: 1, plainText: 'hi @Alice', richText: 'hi {@}[Alice](u1)' }, 'the rich copy as mention form');
  assert(fromRich['text/html']?.includes('data-mention-id="u1"'), 'the rich copy keeps its HTML');
});

test('paste: a 70000-character paste into the plain field is cut at 64000, and undo takes it back', async (ctx) => {
  const page = await openInputs(ctx, { plain: 'abc' });
  await selectPlain(page, 3, 3);
  await paste(page, { 'text/plain': 'x'.repeat(70000) });
  await page.waitForFunction(() => window.__paste.plain().length > 3);
  const value = await plainText(page);
  assertEqual(value.length, 64000, 'the length after the paste');
  assert(value.startsWith('abcxxx'), 'the paste went in after the text');
  await paste(page, { 'text/plain': 'more' });
  assertEqual((await plainText(page)).length, 64000, 'a paste into a full field adds nothing');
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => window.__paste.plain() === 'abc');
});

test('paste: text the desktop menu\'s plain paste inserts lands in the plain field with its line breaks, cut at 64000', async (ctx) => {
  const page = await openInputs(ctx, { plain: 'abc' });
  await selectPlain(page, 3, 3);
  // The shell's "paste-plain" text goes in through the document's insertText command.
  await page.evaluate(() => document.execCommand('insertText', false, ' one\ntwo\r\nthree'));
  await page.waitForFunction(() => window.__paste.plain().endsWith('three'));
  assertEqual(await plainText(page), 'abc one\ntwo\nthree', 'the text with its line breaks');
  await page.evaluate(() => document.execCommand('insertText', false, `${'y'.repeat(35000)}\n${'z'.repeat(35000)}`));
  await page.waitForFunction(() => window.__paste.plain().length > 20);
  const value = await plainText(page);
  assertEqual(value.length, 64000, 'the length after a long insertion of lines');
  assert(value.startsWith('abc one\ntwo\nthreeyyy'), 'the insertion went in at the caret');
  await page.evaluate(() => document.execCommand('insertText', false, 'q'.repeat(10)));
  assertEqual((await plainText(page)).length, 64000, 'a full field takes nothing more');
});

test('drop: text dropped on the plain field goes in where it is dropped, cut at 64000', async (ctx) => {
  const page = await openInputs(ctx, { plain: 'abc' });
  const drop = (text: string) =>
    page.evaluate(
      ({ selector, dropped }) => {
        const el = document.querySelector(selector)!;
        const box = el.getBoundingClientRect();
        const data = new DataTransfer();
        data.setData('text/plain', dropped);
        // At the far end of the only line: after the text.
        el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, clientX: box.right - 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true }));
      },
      { selector: PLAIN, dropped: text },
    );
  await drop('x'.repeat(70000));
  await page.waitForFunction(() => window.__paste.plain().length > 3);
  const value = await plainText(page);
  assertEqual(value.length, 64000, 'the length after the drop');
  assert(value.startsWith('abcxxx'), 'the drop went in after the text');
});

const SHOTS = process.env.PASTE_SHOTS;
const OK_IMAGE = `data:image/svg+xml,${encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><circle cx="16" cy="16" r="15" fill="#2a9d8f"/></svg>')}`;

test('custom emoji: a known shortcode shows its image with the shortcode as alt text; a broken one shows its shortcode', async (ctx) => {
  for (const scheme of ['light', 'dark']) {
    for (const width of [1280, 390]) {
      const page = await openInputs(ctx, { rich: 'ship it :ok: now :broken: and `:ok:`', emoji: JSON.stringify({ ':ok:': OK_IMAGE, ':broken:': 'http://127.0.0.1:9/broken.png' }), scheme });
      await page.setViewportSize({ width, height: 500 });
      const images = page.locator(`${RICH} img`);
      await page.waitForFunction((selector) => document.querySelectorAll(`${selector} .corvessa-custom-emoji`).length === 2, RICH);
      assertEqual(await images.first().getAttribute('alt'), ':ok:', 'the alt text');
      await page.waitForFunction((selector) => document.querySelector(`${selector} [data-shortcode=":broken:"]`)?.textContent === ':broken:', RICH);
      const box = await images.first().boundingBox();
      assert(box && box.height > 12 && box.height < 30, `the image is about 1.25 em high: ${JSON.stringify(box)}`);
      assertEqual(await richText(page), 'ship it :ok: now :broken: and `:ok:`', 'the markdown keeps the shortcodes');
      if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `custom-emoji-${scheme}-${width}.png`) });
      await page.close();
    }
  }
});
