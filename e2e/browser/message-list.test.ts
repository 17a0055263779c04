import type { Locator, Page } from 'playwright-core';

import { openComposer, sendEnabled } from './composer-page';
import { assert, assertEqual, test } from './harness';
import { recordHistoryRequests, rowPlace, seedRoom, signedInPage, waitForRowInView } from './message-list-page';

// The room view's virtualised list against the local service: opening at a message far back, the control that
// brings the newest message back, and grouping of one person's quick messages.

const PAGE = 50;

/** Until the page drew two more frames: what a scroll changes is on screen by then. */
const nextFrames = (page: Page) => page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));

/** Sends `text` from the composer, then waits until its row is wholly in view with the list at its end. */
async function sendAndSeeItAtTheEnd(page: Page, field: Locator, text: string): Promise<void> {
  await field.click();
  await page.keyboard.type(text);
  await sendEnabled(page, true);
  await page.keyboard.press('Enter');
  await page.waitForFunction(
    (sent) => {
      const list = document.querySelector('[data-testid=message-list]') as HTMLElement | null;
      const row = [...document.querySelectorAll('[data-testid^="message-row-"]')].find((r) => r.textContent?.includes(sent));
      if (!list || !row) return false;
      const l = list.getBoundingClientRect();
      const r = row.getBoundingClientRect();
      return r.top >= l.top && r.bottom <= l.bottom + 1 && list.scrollHeight - list.scrollTop - list.clientHeight <= 8;
    },
    text,
    { timeout: 10000 },
  );
}

test('a deep link to a message three pages back fetches around it once and opens with it at the top of the view', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'deep-link', PAGE * 4 + 20);
  const target = ids[ids.length - 1 - PAGE * 3 - 10];
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  const requests = recordHistoryRequests(page, roomId);
  await page.goto(`${baseUrl}/h/${roomId}?messageId=${target}`);
  await waitForRowInView(page, target);
  // Let the list settle, then check where the message stayed.
  await page.waitForFunction(() => !document.querySelector('[data-testid=message-list-loading]'));
  await nextFrames(page);
  const place = await rowPlace(page, target);
  assert(place, 'the target row is rendered');
  assert(place.top >= -2 && place.top < place.listHeight / 2, `the target row is near the top of the view (top ${place.top} of ${place.listHeight})`);
  const around = requests.filter((r) => r.direction === 'around');
  assertEqual(around, [{ direction: 'around', anchor: target }], 'the around requests');
  assert(!requests.some((r) => r.direction === 'before' && r.anchor === null), `the newest page is not fetched: ${JSON.stringify(requests)}`);
});

test('the scroll-to-bottom control shows beyond half a window from the end and brings the newest message back', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'scroll-back', 120);
  const newest = ids[ids.length - 1];
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  await page.goto(`${baseUrl}/h/${roomId}`);
  await waitForRowInView(page, newest);
  const control = page.getByTestId('scroll-to-bottom');
  assertEqual(await control.count(), 0, 'scroll-to-bottom controls at the end');

  const list = page.getByTestId('message-list');
  const box = await list.boundingBox();
  assert(box, 'the list has a box');
  const windowHeight = await page.evaluate(() => window.innerHeight);
  // A little scroll up stays within half a window: no control.
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -windowHeight * 0.3);
  await page.waitForFunction(() => {
    const node = document.querySelector('[data-testid=message-list]') as HTMLElement;
    return node.scrollHeight - node.scrollTop - node.clientHeight > 100;
  });
  await nextFrames(page);
  assertEqual(await control.count(), 0, 'scroll-to-bottom controls within half a window');
  await page.mouse.wheel(0, -windowHeight);
  await control.waitFor({ state: 'visible', timeout: 5000 });

  await control.click();
  await waitForRowInView(page, newest);
  await page.waitForFunction(() => {
    const node = document.querySelector('[data-testid=message-list]') as HTMLElement;
    return node.scrollHeight - node.scrollTop - node.clientHeight <= 8;
  });
  await control.waitFor({ state: 'detached', timeout: 5000 });
});

test('one person’s messages a few seconds apart are grouped, and a day starts with its date divider', async ({ baseUrl, context }) => {
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  const rooms = (await (await fetch(`${baseUrl}/__local/chat/rooms`)).json()) as { rooms: { id: string; name: string }[] };
  const design = rooms.rooms.find((r) => r.name === 'design');
  assert(design, 'the seeded design room');
  await page.goto(`${baseUrl}/h/${design.id}`);
  const stored = (await (await fetch(`${baseUrl}/__local/chat/rooms/${design.id}/messages`)).json()) as {
    messages: { id: string; content: { text?: string }[] }[];
  };
  const idOf = (start: string) => stored.messages.find((m) => m.content.some((c) => c.text?.startsWith(start)))!.id;
  const first = idOf('Dark-mode screenshots');
  const second = idOf('The light-mode set');
  await waitForRowInView(page, second);
  const grouped = (id: string) => page.evaluate((m) => document.querySelector(`[data-testid="message-row-${m}"]`)?.closest('[data-grouped]')?.getAttribute('data-grouped'), id);
  assertEqual(await grouped(first), 'false', 'the first of the two is not grouped');
  assertEqual(await grouped(second), 'true', 'the second is grouped with it');
  const dateAbove = (id: string) =>
    page.evaluate((m) => !!document.querySelector(`[data-testid="message-row-${m}"]`)?.closest('[data-grouped]')?.querySelector('[data-testid=date-divider]'), id);
  assertEqual(await dateAbove(first), true, 'a date divider above the day’s first message');
  assertEqual(await dateAbove(second), false, 'no date divider above the grouped one');
});

test('a message sent while reading further back brings the list to its end with the sent message in view', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'pin-after-send', 120);
  const { page, field } = await openComposer(context, baseUrl, { roomId, mode: 'plain' });
  await waitForRowInView(page, ids[ids.length - 1]);
  const box = (await page.getByTestId('message-list').boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -3000);
  await page.getByTestId('scroll-to-bottom').waitFor({ state: 'visible', timeout: 5000 });

  await sendAndSeeItAtTheEnd(page, field, 'Back at the end');
});

// The message rows inside the list's viewport, top to bottom (the list also keeps rows drawn out of view).
const drawnRowIds = (page: Page) =>
  page.evaluate(() => {
    const list = document.querySelector('[data-testid=message-list]')!.getBoundingClientRect();
    return [...document.querySelectorAll('[data-testid^="message-row-"]')]
      .map((row) => ({ id: row.getAttribute('data-testid')!.slice('message-row-'.length), box: row.getBoundingClientRect() }))
      .filter(({ box }) => box.height > 0 && box.bottom > list.top && box.top < list.bottom)
      .sort((a, b) => a.box.top - b.box.top)
      .map((row) => row.id);
  });

const consecutive = (at: number[]) => at.length > 0 && at.every((i, k) => i >= 0 && (k === 0 || i === at[k - 1] + 1));

/**
 * Until the rows in view follow the history without a gap (rows still waiting to be drawn leave gaps for a few
 * frames), the last of them being `last` when given; the rows after `upTo` are not counted.
 */
async function assertConsecutive(page: Page, ids: string[], what: string, options: { upTo?: number; last?: string } = {}): Promise<void> {
  const started = Date.now();
  let at: number[] = [];
  const lastAt = options.last === undefined ? undefined : ids.indexOf(options.last);
  while (Date.now() - started < 5000) {
    at = (await drawnRowIds(page)).slice(0, options.upTo).map((id) => ids.indexOf(id));
    if (consecutive(at) && (lastAt === undefined || at[at.length - 1] === lastAt)) return;
    await nextFrames(page);
  }
  assert(false, `${what}: the rows in view follow the history without a gap${lastAt === undefined ? '' : ` up to ${lastAt}`} (${at.join(',')})`);
}

test('a history longer than the list keeps is read to its start and back to the newest message without a gap', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'long-history', PAGE * 14);
  const page = await context.newPage();
  await signedInPage(page, baseUrl);
  const requests = recordHistoryRequests(page, roomId);
  // Opened at a message near the end: its page leaves the list on the way back, and is not sought again.
  const target = ids[ids.length - 30];
  await page.goto(`${baseUrl}/h/${roomId}?messageId=${target}`);
  await waitForRowInView(page, target);
  const box = (await page.getByTestId('message-list').boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const oldestShown = () => page.evaluate((id) => !!document.querySelector(`[data-testid="message-row-${id}"]`), ids[0]);
  const started = Date.now();
  while (!(await oldestShown())) {
    assert(Date.now() - started < 60000, 'the start of the history is reached within a minute');
    await page.mouse.wheel(0, -3000);
    await nextFrames(page);
  }
  // The last page put above may move the rows down once more: on to the first message, as a reader would.
  while (!(await rowPlace(page, ids[0]).then((place) => !!place && place.bottom > 0 && place.top < place.listHeight))) {
    assert(Date.now() - started < 60000, 'the first message comes into view within a minute');
    await page.mouse.wheel(0, -3000);
    await nextFrames(page);
  }
  await assertConsecutive(page, ids, 'at the start');
  assertEqual(requests.filter((r) => r.direction === 'around'), [{ direction: 'around', anchor: target }], 'the around requests');

  // The newest messages left the list on the way: the control fetches the newest page again, once.
  const before = requests.length;
  await page.getByTestId('scroll-to-bottom').click();
  await waitForRowInView(page, ids[ids.length - 1]);
  await page.getByTestId('scroll-to-bottom').waitFor({ state: 'detached', timeout: 5000 });
  assertEqual(requests.slice(before), [{ direction: 'before', anchor: null }], 'the requests of the control');
  await assertConsecutive(page, ids, 'at the newest');
});

test('a message sent while the list holds a window far back comes in after the newest message', async ({ baseUrl, context }) => {
  const { roomId, ids } = await seedRoom(baseUrl, 'send-far-back', PAGE * 4);
  const { page, field } = await openComposer(context, baseUrl, { roomId, mode: 'plain' });
  await page.goto(`${baseUrl}/h/${roomId}?messageId=${ids[0]}`);
  await waitForRowInView(page, ids[0]);
  await sendAndSeeItAtTheEnd(page, field, 'Straight to the end');
  await assertConsecutive(page, ids, 'above the sent message', { upTo: -1, last: ids[ids.length - 1] });
});
