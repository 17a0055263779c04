import type { Page } from 'playwright-core';

import { postJson } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { ALEX, recordHistoryRequests, seedRoom, signedInPage, waitForRowInView } from './message-list-page';

// Read state in the room view against the local service: where the unread messages begin, the pill that jumps
// there, and the read position written a moment after the list settles, only while the window has focus.

interface ReadWrite {
  room_id: string;
  message_id: string;
  unread: boolean;
  at: number;
}

async function readWrites(baseUrl: string, roomId: string): Promise<ReadWrite[]> {
  const { writes } = (await (await fetch(`${baseUrl}/__local/chat/read-writes`)).json()) as { writes: ReadWrite[] };
  return writes.filter((w) => w.room_id === roomId);
}

async function waitForReadWrite(baseUrl: string, roomId: string, timeout = 10000): Promise<ReadWrite[]> {
  const until = Date.now() + timeout;
  for (;;) {
    const writes = await readWrites(baseUrl, roomId);
    if (writes.length > 0) return writes;
    if (Date.now() > until) throw new Error(`no read write for ${roomId} within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function setReadPosition(baseUrl: string, roomId: string, messageId: string | null): Promise<void> {
  const reply = await postJson(baseUrl, `/__local/chat/rooms/${roomId}/read-position`, { email: ALEX, message_id: messageId });
  assert(reply.ok, `setting the read position: ${reply.status}`);
}

/** The window's focus as the page reports it, steered by the test (a headless page counts as focused). */
async function steerFocus(page: Page, focused: boolean): Promise<void> {
  await page.addInitScript((initial) => {
    const w = window as unknown as { __e2eFocused: boolean };
    w.__e2eFocused = initial;
    document.hasFocus = () => w.__e2eFocused;
  }, focused);
}

async function setFocus(page: Page, focused: boolean): Promise<void> {
  await page.evaluate((value) => {
    (window as unknown as { __e2eFocused: boolean }).__e2eFocused = value;
    window.dispatchEvent(new Event(value ? 'focus' : 'blur'));
  }, focused);
}

/** Until the element's top lies inside the list's viewport (a jump animates, then settles). */
const waitInListView = (page: Page, selector: string, timeout = 5000) =>
  page.waitForFunction(
    (sel) => {
      const list = document.querySelector('[data-testid=message-list]');
      const node = document.querySelector(sel);
      if (!list || !node) return false;
      const l = list.getBoundingClientRect();
      const r = node.getBoundingClientRect();
      return r.height > 0 && r.top >= l.top - 1 && r.top < l.bottom;
    },
    selector,
    { timeout },
  );

test('a room with no read position shows "New" above its first message and the pill counts every message', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'never-read', 40);
  await setReadPosition(baseUrl, roomId, null);
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  await page.goto(`${baseUrl}/h/${roomId}`);
  await waitForRowInView(page, ids[ids.length - 1]);

  const pill = page.getByTestId('unread-pill');
  await pill.waitFor({ state: 'visible', timeout: 10000 });
  assertEqual((await pill.textContent())?.includes('40 unread'), true, `the pill reads "40 unread" (${await pill.textContent()})`);

  await page.getByTestId('unread-pill-jump').click();
  await waitForRowInView(page, ids[0]);
  const divider = page.getByTestId('unread-divider');
  await divider.waitFor({ state: 'visible', timeout: 5000 });
  assertEqual(await divider.count(), 1, 'unread dividers');
  assert((await divider.textContent())?.includes('New'), 'the divider reads "New"');
  // The divider sits right above the first message.
  const [dividerBox, rowBox] = await Promise.all([divider.boundingBox(), page.getByTestId(`message-row-${ids[0]}`).boundingBox()]);
  assert(dividerBox && rowBox, 'the divider and the first row have boxes');
  assert(dividerBox.y + dividerBox.height <= rowBox.y + rowBox.height / 2, `the divider is above the first message (${dividerBox.y} / ${rowBox.y})`);
  await waitInListView(page, '[data-testid=unread-divider]');
  await pill.waitFor({ state: 'detached', timeout: 5000 });
});

test('"Jump" loads older pages one by one until the boundary and scrolls to it', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'far-back', 180);
  // Read up to the 21st message: the first unread one is 159 back, in the fourth page from the end.
  await setReadPosition(baseUrl, roomId, ids[20]);
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  const requests = recordHistoryRequests(page, roomId);
  await page.goto(`${baseUrl}/h/${roomId}`);
  await waitForRowInView(page, ids[ids.length - 1]);

  const pill = page.getByTestId('unread-pill');
  await pill.waitFor({ state: 'visible', timeout: 10000 });
  assert((await pill.textContent())?.includes('50+ unread'), `the pill shows a lower bound (${await pill.textContent()})`);
  const before = requests.length;
  await page.getByTestId('unread-pill-jump').click();
  await waitInListView(page, '[data-testid=unread-divider]', 15000);
  await waitForRowInView(page, ids[21]);
  await pill.waitFor({ state: 'detached', timeout: 5000 });
  const older = requests.slice(before).filter((r) => r.direction === 'before' && r.anchor !== null);
  assertEqual(older.length, 3, `older pages loaded by the jump (${JSON.stringify(requests)})`);
  assertEqual(new Set(older.map((r) => r.anchor)).size, 3, 'each older page asked for once');
});

test('the newest id is written a second after the list settles, and not while the window is unfocused', async ({ baseUrl, context }) => {
  const unfocused = await seedRoom(baseUrl, 'read-later', 10);
  const focused = await seedRoom(baseUrl, 'read-now', 10);
  for (const room of [unfocused, focused]) await setReadPosition(baseUrl, room.roomId, null);
  await fetch(`${baseUrl}/__local/chat/read-writes`, { method: 'DELETE' });

  const away = await context.newPage();
  await steerFocus(away, false);
  await signedInPage(away, baseUrl);
  await away.goto(`${baseUrl}/h/${unfocused.roomId}`);
  await waitForRowInView(away, unfocused.ids[9]);
  const awayShown = Date.now();

  // A focused page opened after it writes its position: by then the unfocused one would have written too. It
  // shares the signed-in session.
  const here = await context.newPage();
  await steerFocus(here, true);
  await here.goto(`${baseUrl}/h/${focused.roomId}`);
  await waitForRowInView(here, focused.ids[9]);
  const writes = await waitForReadWrite(baseUrl, focused.roomId);
  assertEqual(
    writes.map((w) => [w.message_id, w.unread]),
    [[focused.ids[9], false]],
    'the focused page writes the newest id once',
  );
  assert(Date.now() - awayShown > 1500, 'the unfocused page has been open past its write delay');
  assertEqual(await readWrites(baseUrl, unfocused.roomId), [], 'writes of the unfocused page');

  const focusedAt = Date.now();
  await setFocus(away, true);
  const later = await waitForReadWrite(baseUrl, unfocused.roomId);
  assertEqual(later.map((w) => w.message_id), [unfocused.ids[9]], 'the page writes once it has focus');
  assert(later[0].at - focusedAt >= 1000, `the write waits a second after focus (${later[0].at - focusedAt} ms)`);
});
