import type { Page } from 'playwright-core';

import { accessToken, postJson } from './chat-room-page';
import { openComposer, waitForSends, recordedSends } from './composer-page';
import { assert, assertEqual, test } from './harness';
import { ALEX, seedRoom, signedInPage, waitForRowInView } from './message-list-page';
import { waitFor } from './realtime-page';

// The message actions in the room view against the local service: what "Copy message" puts on the clipboard, and
// "Mark as unread" moving the read position back.

/** Hovers a row until its toolbar shows, and returns the toolbar. */
async function hoverToolbar(page: Page, messageId: string) {
  const row = page.getByTestId(`message-row-${messageId}`);
  await row.hover();
  const toolbar = page.getByTestId(`message-actions-${messageId}`);
  await toolbar.waitFor({ timeout: 5000 });
  return toolbar;
}

/** Picks an entry from a row's "More" menu. */
async function chooseFromMenu(page: Page, messageId: string, label: string): Promise<void> {
  const toolbar = await hoverToolbar(page, messageId);
  await toolbar.getByTestId('message-action-more').locator('button').click();
  await page.getByRole('menuitem', { name: label, exact: true }).click();
}

async function clipboard(page: Page): Promise<{ html: string | null; text: string | null }> {
  return page.evaluate(async () => {
    const items = await navigator.clipboard.read();
    const out: { html: string | null; text: string | null } = { html: null, text: null };
    for (const item of items) {
      if (item.types.includes('text/html')) out.html = await (await item.getType('text/html')).text();
      if (item.types.includes('text/plain')) out.text = await (await item.getType('text/plain')).text();
    }
    return out;
  });
}

test('"Copy message" puts sanitised HTML and plain text on the clipboard, and its button shows a check for a while', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseUrl });
    const { page, roomId, field } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `copy-${Date.now()}` });
    const text = 'The **build** is green, see [the board](https://example.com/board) and [this](javascript:alert(1))';
    const before = (await recordedSends(baseUrl)).length;
    await field.fill(text);
    await field.press('Enter');
    await waitForSends(baseUrl, before + 1);
    // The stored message, once the list shows it under its own id.
    const stored = await waitFor(
      async () => ((await (await fetch(`${baseUrl}/__local/chat/rooms/${roomId}/messages`)).json()) as { messages: { id: string }[] }).messages,
      (messages) => messages.length > 0,
      10000,
      'the stored message',
    );
    const id = stored.at(-1)!.id;
    await waitForRowInView(page, id);

    const toolbar = await hoverToolbar(page, id);
    const copy = toolbar.getByTestId('message-action-copy-message');
    await copy.click();
    const copied = await waitFor(() => clipboard(page), (c) => !!c.html, 5000, 'the copied HTML');
    assert(copied.html!.includes('<strong>build</strong>'), `bold kept as markup: ${copied.html}`);
    assert(/<a [^>]*href="https:\/\/example\.com\/board"[^>]*>the board<\/a>/.test(copied.html!), `the web link kept: ${copied.html}`);
    assert(!copied.html!.includes('javascript:'), `the script link dropped: ${copied.html}`);
    assertEqual(copied.text, 'The build is green, see the board and this', 'plain text without markdown');
    // The check shows on the button, then the copy icon comes back.
    await page.waitForFunction((sel) => !!document.querySelector(sel), `[data-testid="message-action-copy-message"]`);
    const iconOf = () => copy.evaluate((el) => el.innerHTML);
    const withCheck = await iconOf();
    await page.waitForFunction(
      ([sel, html]) => document.querySelector(sel)?.innerHTML !== html,
      ['[data-testid="message-action-copy-message"]', withCheck] as const,
      { timeout: 5000 },
    );

    // "Copy link" names the message and the room view in the query.
    await chooseFromMenu(page, id, 'Copy link');
    const link = await waitFor(() => clipboard(page), (c) => !!c.text?.includes('messageId='), 5000, 'the copied link');
    assertEqual(link.text, `${baseUrl}/h/${roomId}?messageId=${id}&main=channel`, 'the message link');
  } finally {
    await context.close();
  }
});

interface UnreadCounts {
  unread_msg_count_by_channel?: Record<string, number>;
  unreadMsgCountByChannel?: Record<string, number>;
}

async function unreadInRoom(baseUrl: string, token: string, roomId: string): Promise<number> {
  const reply = await fetch(`${baseUrl}/api/v1/notifications/unread_count`, { headers: { Authorization: `Bearer ${token}` } });
  const body = (await reply.json()) as UnreadCounts;
  return (body.unread_msg_count_by_channel ?? body.unreadMsgCountByChannel ?? {})[roomId] ?? 0;
}

test('"Mark as unread" moves the "New" divider to the chosen message and the unread count with it', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, `mark-unread-${Date.now()}`, 8);
  const last = ids[ids.length - 1];
  const read = await postJson(baseUrl, `/__local/chat/rooms/${roomId}/read-position`, { email: ALEX, message_id: last });
  assert(read.ok, `setting the read position: ${read.status}`);
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  const token = await accessToken(baseUrl, ALEX);
  await page.goto(`${baseUrl}/h/${roomId}`);
  await waitForRowInView(page, last);
  assertEqual(await page.getByTestId('unread-divider').count(), 0, 'no divider while everything is read');
  assertEqual(await unreadInRoom(baseUrl, token, roomId), 0, 'nothing unread before');

  const chosen = ids[5];
  await chooseFromMenu(page, chosen, 'Mark as unread');

  // The divider stands right above the chosen message.
  await page.waitForFunction(
    (id) => {
      const divider = document.querySelector('[data-testid=unread-divider]');
      const row = document.querySelector(`[data-testid="message-row-${id}"]`);
      if (!divider || !row) return false;
      const d = divider.getBoundingClientRect();
      const r = row.getBoundingClientRect();
      return d.bottom <= r.top + 1 && r.top - d.bottom < 40;
    },
    chosen,
    { timeout: 10000 },
  );
  assertEqual(await page.getByTestId('unread-divider').count(), 1, 'one divider');
  // The others' messages from the chosen one on are unread again.
  await waitFor(() => unreadInRoom(baseUrl, token, roomId), (n) => n > 0 && n <= ids.length - 5, 5000, 'the unread count of the room');
});

test('"Add reaction" opens the emoji picker; a typed search and a choice add the reaction, and the add button moves to the reactions row', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, `react-${Date.now()}`, 3);
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  await page.goto(`${baseUrl}/h/${roomId}`);
  const id = ids[1];
  await waitForRowInView(page, id);
  const toolbar = await hoverToolbar(page, id);
  await toolbar.getByTestId('message-action-add-reaction').locator('button').click();
  const picker = page.getByTestId('emoji-picker');
  await picker.waitFor({ timeout: 5000 });
  // Typed letters go to the search field, not to the menu's type-to-select.
  await page.keyboard.type('rocket');
  await picker.getByTestId('emoji-option-rocket').click();
  await picker.waitFor({ state: 'detached', timeout: 5000 });
  await page.getByTestId(`reaction-chip-🚀`).waitFor({ timeout: 5000 });
  const stored = (await (await fetch(`${baseUrl}/__local/chat/rooms/${roomId}/messages`)).json()) as { messages: { id: string; reactions: Record<string, unknown> }[] };
  assert(Object.keys(stored.messages.find((m) => m.id === id)?.reactions ?? {}).includes('🚀'), 'the service has the reaction');
  const again = await hoverToolbar(page, id);
  assertEqual(await again.getByTestId('message-action-add-reaction').count(), 0, 'no "Add reaction" on the toolbar once the message has reactions');
  await page.getByTestId(`reactions-add-${id}`).waitFor({ timeout: 5000 });
});

test('on a touch screen the actions sheet rises from the bottom with seven quick reactions; choosing one toggles it and closes the sheet', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: { width: 640, height: 900 }, hasTouch: true, isMobile: true });
  try {
    const { roomId, ids } = await seedRoom(baseUrl, `sheet-${Date.now()}`, 3);
    const page = await context.newPage();
    await signedInPage(page, baseUrl);
    await page.goto(`${baseUrl}/h/${roomId}`);
    const id = ids[1];
    await waitForRowInView(page, id);
    const open = async () => {
      await page.getByTestId(`message-row-${id}`).locator('[aria-label="More actions"]').first().click({ force: true });
      await page.getByTestId(`message-sheet-${id}`).waitFor({ timeout: 5000 });
    };
    await open();
    const bar = page.getByTestId(`quick-reactions-${id}`);
    assertEqual(await bar.locator('[data-testid^="quick-reaction-"]').count(), 7, 'seven quick reactions');
    // The sheet stands on the bottom edge, as wide as the screen.
    const box = await page.locator('[role="dialog"]').last().boundingBox();
    assert(!!box && Math.abs(box.y + box.height - 900) <= 1 && box.width >= 620, `the sheet's place: ${JSON.stringify(box)}`);

    await bar.getByTestId('quick-reaction-🔥').click();
    await page.getByTestId(`message-sheet-${id}`).waitFor({ state: 'detached', timeout: 5000 });
    await page.getByTestId('reaction-chip-🔥').waitFor({ timeout: 5000 });
    await open();
    assertEqual(await page.getByTestId(`quick-reactions-${id}`).getByTestId('quick-reaction-🔥').getAttribute('aria-pressed'), 'true', 'the given reaction highlighted');
    await page.getByTestId(`quick-reactions-${id}`).getByTestId('quick-reaction-🔥').click();
    await page.getByTestId('reaction-chip-🔥').waitFor({ state: 'detached', timeout: 5000 });
  } finally {
    await context.close();
  }
});

test('"Reply" on the toolbar opens the replies view of the message\'s thread', async ({ baseUrl, context }) => {
  const reply = await postJson(baseUrl, '/__local/chat/seed', { room: `replies-${Date.now()}`, count: 3, replies_enabled: true });
  const { room_id: roomId, message_ids: ids } = (await reply.json()) as { room_id: string; message_ids: string[] };
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  await page.goto(`${baseUrl}/h/${roomId}`);
  const id = ids[1];
  await waitForRowInView(page, id);
  const toolbar = await hoverToolbar(page, id);
  await toolbar.getByTestId('message-action-reply').click();
  await page.waitForURL((url) => url.searchParams.get('main') === 'replies' && url.searchParams.get('threadRootId') === id, { timeout: 5000 });
  assert(new URL(page.url()).pathname.endsWith(`/h/${roomId}`), `the room's path: ${page.url()}`);
});

test('"Edit message" from the menu opens one\'s own message in a rich edit session', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const { page, roomId, field } = await openComposer(context, baseUrl, { mode: 'rich', roomName: `edit-${Date.now()}` });
    const before = (await recordedSends(baseUrl)).length;
    await field.click();
    await page.keyboard.type('Draft for review');
    await page.keyboard.press('Enter');
    await waitForSends(baseUrl, before + 1);
    const stored = await waitFor(
      async () => ((await (await fetch(`${baseUrl}/__local/chat/rooms/${roomId}/messages`)).json()) as { messages: { id: string }[] }).messages,
      (messages) => messages.length > 0,
      10000,
      'the stored message',
    );
    const id = stored.at(-1)!.id;
    await waitForRowInView(page, id);
    await chooseFromMenu(page, id, 'Edit message');
    await page.getByTestId('rich-edit-composer').getByText('Draft for review').waitFor({ timeout: 5000 });
    assertEqual(await page.getByText('Something went wrong').count(), 0, 'the page still stands');
  } finally {
    await context.close();
  }
});
