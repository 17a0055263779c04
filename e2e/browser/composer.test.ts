import type { Page } from 'playwright-core';

import { storedMessages, storedText } from './chat-room-page';
import { composerFocused, composerText, openComposer, plainFieldText, recordedSends, sendEnabled, waitForSends, type ComposerMode } from './composer-page';
import { assert, assertEqual, test } from './harness';
import { control, gateway, waitFor } from './realtime-page';

// The composer in the room view against the local service: what a send carries, the keyboard, the gateway going
// away and coming back, edits and their rollback, and files pasted or dropped into it. Both input modes, where the
// behaviour is theirs to share.

const MODES: ComposerMode[] = ['rich', 'plain'];
const ZONE = 'Pacific/Auckland';

for (const mode of MODES) {
  test(`${mode}: Enter sends send_message with its request id, the device time zone and connectors on; the composer clears and keeps focus`, async ({ baseUrl, browser }) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, timezoneId: ZONE });
    try {
      const { page, field } = await openComposer(context, baseUrl, { mode });
      await field.click();
      await page.keyboard.type('Lunch at one?');
      const before = (await recordedSends(baseUrl)).length;
      await page.keyboard.press('Enter');
      const sends = await waitForSends(baseUrl, before + 1);
      const args = sends.at(-1)!.args;
      assertEqual(args.message, 'Lunch at one?', 'message');
      assert(typeof args.original_message_id === 'string' && /^\d+-\d{4}-[0-9a-f-]{36}$/.test(args.original_message_id), `original_message_id ${args.original_message_id}`);
      assertEqual(args.send_request_id, args.original_message_id, 'send_request_id');
      assertEqual(args.timezone, ZONE, 'timezone');
      assertEqual(args.enable_connectors, true, 'enable_connectors');
      assertEqual(args.file_paths, [], 'file_paths');
      await page.getByText('Lunch at one?', { exact: true }).first().waitFor({ timeout: 5000 });
      await page.waitForFunction((rich) => {
        const el = rich ? document.querySelector('[data-testid=composer-rich-input] [contenteditable=true]') : document.querySelector('[data-testid=composer-input]');
        return !!el && (rich ? (el as HTMLElement).innerText.trim() === '' : (el as HTMLElement & { editor?: { getText(): string } }).editor?.getText() === '');
      }, mode === 'rich');
      assert(await composerFocused(page, mode), 'the composer keeps focus after the send');
      // Sending with the button gives focus back to the field as well.
      await page.keyboard.type('And coffee after');
      await page.getByTestId('composer-send').click();
      await waitForSends(baseUrl, before + 2);
      await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') !== 'composer-send');
      await waitFor(async () => composerFocused(page, mode), (focused) => focused, 3000, 'focus back in the composer');
    } finally {
      await context.close();
    }
  });
}

const KEY_CASES: { mode: ComposerMode; behavior: 'send' | 'newline'; newline: string; send: string }[] = [
  { mode: 'plain', behavior: 'send', newline: 'Shift+Enter', send: 'Enter' },
  { mode: 'plain', behavior: 'newline', newline: 'Enter', send: 'Control+Enter' },
  { mode: 'rich', behavior: 'send', newline: 'Shift+Enter', send: 'Enter' },
  { mode: 'rich', behavior: 'newline', newline: 'Enter', send: 'Control+Enter' },
];

test('the Enter behaviour: "send" sends on Enter and breaks lines on Shift+Enter; "newline" breaks on Enter and sends on Ctrl+Enter', async ({ baseUrl, context }) => {
  let signedIn = false;
  for (const { mode, behavior, newline, send } of KEY_CASES) {
    const what = `${mode}/${behavior}`;
    const { page, field } = await openComposer(context, baseUrl, { mode, enterKeyBehavior: behavior, signedIn });
    signedIn = true;
    const before = (await recordedSends(baseUrl)).length;
    await field.click();
    await page.keyboard.type('first');
    await page.keyboard.press(newline);
    await page.keyboard.type('second');
    const shown = await composerText(page, mode);
    assert(/first\n+second/.test(shown), `${what}: ${newline} made a new line, got ${JSON.stringify(shown)}`);
    assertEqual((await recordedSends(baseUrl)).length, before, `${what}: nothing sent by ${newline}`);
    await page.keyboard.press(send);
    const sends = await waitForSends(baseUrl, before + 1, `${what}: the send by ${send}`);
    const message = String(sends.at(-1)!.args.message);
    assert(/^first\n+second$/.test(message), `${what}: sent ${JSON.stringify(message)}`);
    await page.close();
  }
});

test('Send is disabled while the gateway is down and sends again once it is back', async ({ baseUrl, context }) => {
  let down = false;
  let refused = 0;
  const { page, field } = await (async () => {
    const opened = await openComposer(context, baseUrl, { mode: 'plain' });
    return opened;
  })();
  await page.routeWebSocket(/\/ws\/v1\/gateway/, (ws) => {
    if (down) {
      refused += 1;
      ws.close({ code: 1011, reason: 'down for the test' });
    } else ws.connectToServer();
  });
  // A socket through the route, so that the route decides the reconnects.
  await control(baseUrl, '/__local/realtime/drop');
  await field.fill('Are you there?');
  await sendEnabled(page, true);
  down = true;
  await control(baseUrl, '/__local/realtime/drop');
  await sendEnabled(page, false);
  const before = (await recordedSends(baseUrl)).length;
  await field.press('Enter');
  await waitFor(async () => refused, (n) => n >= 1, 10000, 'a refused reconnect');
  assertEqual((await recordedSends(baseUrl)).length, before, 'nothing sent while down');
  assertEqual(await plainFieldText(field), 'Are you there?', 'the text stays while the send is refused');
  down = false;
  await sendEnabled(page, true, 30000);
  await waitFor(() => gateway(baseUrl), (s) => s.sockets.length > 0, 10000, 'the socket back');
  await field.press('Enter');
  const sends = await waitForSends(baseUrl, before + 1);
  assertEqual(sends.at(-1)!.args.message, 'Are you there?', 'sent after the gateway came back');
});

async function ownMessage(page: Page, text: string) {
  const row = page.locator('[data-message-id]', { hasText: text }).last();
  await row.waitFor({ timeout: 10000 });
  return row;
}

test('an edit shows at once; a refusal puts the old text back with "Failed to edit message"', async ({ baseUrl, context }) => {
  const { page, field, roomId } = await openComposer(context, baseUrl, { mode: 'plain' });
  await field.fill('Meeting at 3');
  await field.press('Enter');
  const row = await ownMessage(page, 'Meeting at 3');
  await waitFor(() => storedMessages(baseUrl, roomId), (all) => all.some((m) => storedText(m) === 'Meeting at 3'), 10000, 'the stored message');
  // Hold the edit request: the new text must show before the service answers.
  const held: (() => void)[] = [];
  await page.route(/\/api\/v1\/messages\/[^/]+\/edit\//, (route) => {
    held.push(() => void route.continue());
  });
  await row.hover();
  await row.getByRole('button', { name: 'Edit message' }).click();
  await page.getByTestId('composer-edit-header').getByText('Meeting at 3').waitFor();
  assertEqual(await plainFieldText(field), 'Meeting at 3', 'the composer holds the message');
  await field.fill('Meeting at 4');
  await field.press('Enter');
  await page.locator('[data-message-id]', { hasText: 'Meeting at 4' }).first().waitFor({ timeout: 3000 });
  await waitFor(async () => held.length, (n) => n === 1, 5000, 'the held edit request');
  assertEqual(await page.getByTestId('composer-edit-header').count(), 0, 'editing ended');
  held.forEach((release) => release());
  await page.unroute(/\/api\/v1\/messages\/[^/]+\/edit\//);
  await waitFor(() => storedMessages(baseUrl, roomId), (all) => all.some((m) => storedText(m) === 'Meeting at 4'), 10000, 'the stored edit');

  // The service refuses the next edit: the old text comes back with the failure toast.
  await control(baseUrl, '/__local/chat/edits/refuse', { count: 1, status: 403, error: 'Editing is closed for this message.' });
  const edited = await ownMessage(page, 'Meeting at 4');
  await edited.hover();
  await edited.getByRole('button', { name: 'Edit message' }).click();
  await field.fill('Meeting at 5');
  await field.press('Enter');
  await page.getByText('Failed to edit message').first().waitFor({ timeout: 10000 });
  await page.getByText('Editing is closed for this message.').first().waitFor();
  await page.locator('[data-message-id]', { hasText: 'Meeting at 4' }).first().waitFor({ timeout: 5000 });
  assertEqual(await page.locator('[data-message-id]', { hasText: 'Meeting at 5' }).count(), 0, 'the refused text is gone');
});

/** Puts files on the page as a paste into the field or as a drop on the window. */
async function giveFiles(page: Page, how: 'paste' | 'drop', files: { name: string; type: string; text: string }[], mode: ComposerMode) {
  await page.evaluate(
    ({ how: kind, files: list, rich }) => {
      const data = new DataTransfer();
      for (const f of list) data.items.add(new File([f.text], f.name, { type: f.type }));
      if (kind === 'paste') {
        const target = rich ? document.querySelector('[data-testid=composer-rich-input] [contenteditable=true]') : document.querySelector('[data-testid=composer-input]');
        target!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      } else {
        const target = document.querySelector('[data-testid=room-messages]') ?? document.body;
        for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    },
    { how, files, rich: mode === 'rich' },
  );
}

for (const mode of MODES) {
  test(`${mode}: a pasted and a dropped file upload, and the sent message carries their paths`, async ({ baseUrl, context }) => {
    const { page, field, roomId } = await openComposer(context, baseUrl, { mode });
    await field.click();
    await giveFiles(page, 'paste', [{ name: 'chart.png', type: 'image/png', text: 'png bytes' }], mode);
    await giveFiles(page, 'drop', [{ name: 'notes.txt', type: 'text/plain', text: 'meeting notes' }], mode);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid=attachment-tile]').length === 2);
    await page.waitForFunction(() => [...document.querySelectorAll('[data-testid=attachment-tile]')].every((t) => t.getAttribute('data-status') === 'stored'), undefined, {
      timeout: 10000,
    });
    await field.click();
    await page.keyboard.type('Two files');
    const before = (await recordedSends(baseUrl)).length;
    await sendEnabled(page, true);
    await page.keyboard.press('Enter');
    const sends = await waitForSends(baseUrl, before + 1);
    const paths = sends.at(-1)!.args.file_paths as string[];
    assertEqual(paths.length, 2, 'two file paths');
    const folder = /^\/Uploads\/\.attachments\/[0-9a-f-]{36}\//;
    // Both inputs name a pasted image themselves: its time, random digits and the pasted name's extension.
    assert(paths.some((p) => folder.test(p) && /\/image_\d{12}_[0-9a-f]{12}\.png$/.test(p)), `the pasted file's path in ${JSON.stringify(paths)}`);
    assert(paths.some((p) => folder.test(p) && p.endsWith('/notes.txt')), `the dropped file's path in ${JSON.stringify(paths)}`);
    const stored = await waitFor(() => storedMessages(baseUrl, roomId), (all) => all.some((m) => storedText(m).startsWith('Two files')), 10000, 'the stored message');
    const message = stored.find((m) => storedText(m).startsWith('Two files'))!;
    const files = message.content.filter((c) => c.type === 'file').map((c) => (c as { storage_path?: string }).storage_path);
    assertEqual(files.length, 2, 'the stored message carries both files');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid=attachment-tile]').length === 0);
  });
}

test('the plain field grows from 36 to 132 px, then offers Expand and Collapse', async ({ baseUrl, context }) => {
  const { page, field } = await openComposer(context, baseUrl, { mode: 'plain' });
  const height = async () => (await field.boundingBox())!.height;
  assertEqual(await height(), 36, 'one line');
  await field.fill('one\ntwo\nthree');
  await waitFor(height, (h) => h === 76, 3000, 'three lines');
  assertEqual(await page.getByRole('button', { name: 'Expand' }).count(), 0, 'no Expand below the maximum');
  await field.fill(Array.from({ length: 12 }, (_, i) => `line ${i + 1}`).join('\n'));
  await waitFor(height, (h) => h === 132, 3000, 'the maximum height');
  await page.getByRole('button', { name: 'Expand' }).click();
  const viewport = page.viewportSize()!;
  await waitFor(height, (h) => h > 132 && h <= viewport.height - 200, 3000, 'the expanded height');
  await page.getByRole('button', { name: 'Collapse' }).click();
  await waitFor(height, (h) => h === 132, 3000, 'collapsed again');
  await field.fill('');
  await waitFor(height, (h) => h === 36, 3000, 'back to one line');
});

// The app's own bundle (not a test page) draws a sent diagram and its maths: mermaid and KaTeX load as the app's
// lazy chunks, mermaid using the sanitiser the message view hands it.
test('a message with a diagram and maths, sent in the room, is drawn by the app build', async ({ baseUrl, context }) => {
  const { page, field } = await openComposer(context, baseUrl, { mode: 'plain' });
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await field.fill('Flow:\n\n```mermaid\ngraph TD; A[Draft]-->B{Review}; B-->|ok| C[Ship]\n```\n\nArea $\\pi r^2$.');
  await field.press('Enter');
  const diagram = page.locator('svg[aria-roledescription]').first();
  await diagram.waitFor({ timeout: 20000 });
  assert((await diagram.textContent())?.includes('Review'), 'the diagram shows its nodes');
  await page.locator('math').first().waitFor({ timeout: 10000 });
  assertEqual(errors, [], 'page errors');
});
