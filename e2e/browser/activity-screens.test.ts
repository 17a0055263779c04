import type { Page } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, newRoom } from './chat-room-page';
import { ALEX, openComposer } from './composer-page';
import { locallyStored, serverDraft, waitForServerDraft } from './drafts-page';
import { assert, assertEqual, test } from './harness';
import { seedRoom, signedInPage, waitForRowInView } from './message-list-page';
import { waitFor } from './realtime-page';
import { longPress, phoneContext, swipe } from './touch-page';

// The lists of the Activities and Bookmarks tabs against the local service: a colleague's mention in the
// activities list, marked read and opened at its message; the drafts list with a draft typed in a room; a bookmark
// that opens its message in the room beside the list.

const VIEWPORT = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };
const [, PRIYA] = SEEDED_PEOPLE;

interface ListedNotification {
  id: string;
  type: string;
  is_read: boolean;
  entity_id: string;
  meta: { message_id?: string };
}

const notificationsOf = async (baseUrl: string, email: string): Promise<ListedNotification[]> =>
  ((await (await fetch(`${baseUrl}/__local/notifications/list?email=${encodeURIComponent(email)}`)).json()) as { notifications: ListedNotification[] }).notifications;

/** Priya mentions Alex in a room of their own; the notification Alex gets for it. */
async function mentionAlex(baseUrl: string, label: string): Promise<{ roomId: string; notification: ListedNotification }> {
  const roomId = await newRoom(baseUrl, `${label}-${Date.now()}`);
  const alex = SEEDED_PEOPLE[0];
  const priya = await openGateway(baseUrl, await accessToken(baseUrl, PRIYA.email));
  try {
    const key = chatStreamKey(roomId);
    priya.send('subscribe', { stream_key: key });
    const requestId = `${label}-${Date.now()}`;
    priya.command(key, 'send_message', {
      message: `{@}[${alex.name}](mention://${alex.userId}) ${label}: the quarterly numbers are in`,
      original_message_id: requestId,
      send_request_id: requestId,
      thread_root_id: null,
    });
    const listed = await waitFor(
      () => notificationsOf(baseUrl, alex.email),
      (list) => list.some((n) => n.type === 'MENTION' && n.entity_id === roomId),
      10000,
      'the mention notification',
    );
    return { roomId, notification: listed.find((n) => n.type === 'MENTION' && n.entity_id === roomId)! };
  } finally {
    await priya.close();
  }
}

async function openActivities(baseUrl: string, page: Page): Promise<void> {
  await signInThroughLogin(page, baseUrl, SEEDED_PEOPLE[0].email, '/n');
  await page.getByTestId('activities-panel').waitFor({ timeout: 20000 });
}

async function rowMenu(page: Page, id: string, item: string): Promise<void> {
  await page.getByTestId(`activity-row-${id}`).hover();
  await page.getByTestId(`activity-row-${id}`).getByLabel('More options').click();
  await page.getByRole('menuitem', { name: item }).click();
}

test('a row marked read in Unread leaves that view and stays, read, in All', async ({ baseUrl, browser }) => {
  const { notification } = await mentionAlex(baseUrl, 'unread-view');
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const page = await context.newPage();
    await openActivities(baseUrl, page);
    const row = page.getByTestId(`activity-row-${notification.id}`);
    await page.getByTestId('activities-unread-toggle').click();
    await row.waitFor({ timeout: 10000 });
    await page.getByTestId(`activity-badge-${notification.id}`).waitFor({ timeout: 5000 });

    await rowMenu(page, notification.id, 'Mark as read');
    await row.waitFor({ state: 'detached', timeout: 10000 });
    await waitFor(() => notificationsOf(baseUrl, SEEDED_PEOPLE[0].email), (list) => !!list.find((n) => n.id === notification.id)?.is_read, 5000, 'the notification read at the service');

    await page.getByTestId('activities-unread-toggle').click();
    await row.waitFor({ timeout: 10000 });
    assertEqual(await page.getByTestId(`activity-badge-${notification.id}`).count(), 0, 'unread badges on the read row');
    await row.hover();
    await row.getByLabel('More options').click();
    await page.getByRole('menuitem', { name: 'Mark as unread' }).waitFor({ timeout: 5000 });
    await page.keyboard.press('Escape');
    // After a reload the list (read again from the service once the page is back) keeps it so.
    await page.reload();
    await row.waitFor({ timeout: 20000 });
    await page.getByTestId(`activity-badge-${notification.id}`).waitFor({ state: 'detached', timeout: 10000 });
  } finally {
    await context.close();
  }
});

test('opening a mention row opens the room at the mentioning message', async ({ baseUrl, browser }) => {
  const { roomId, notification } = await mentionAlex(baseUrl, 'open-row');
  const messageId = notification.meta.message_id;
  assert(messageId, 'the mention names its message');
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const page = await context.newPage();
    await openActivities(baseUrl, page);
    await page.getByTestId(`activity-row-${notification.id}`).click();
    await page.waitForURL((url) => url.pathname === `/n/${notification.id}/r/${roomId}` && url.searchParams.get('messageId') === messageId, { timeout: 10000 });
    await waitForRowInView(page, messageId);
    // The list stays beside the room; the room marks its notifications read.
    await page.getByTestId(`activity-row-${notification.id}`).waitFor({ timeout: 5000 });
    await waitFor(() => notificationsOf(baseUrl, SEEDED_PEOPLE[0].email), (list) => !!list.find((n) => n.id === notification.id)?.is_read, 10000, 'the notification read once its room was shown');
  } finally {
    await context.close();
  }
});

test('the drafts list shows a draft typed in a room, and deleting it removes it here and at the service', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const text = `Notes for the drafts list ${Date.now()}`;
    const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `drafts-list-${Date.now()}` });
    await field.click();
    await page.keyboard.type(text);
    await locallyStored(page, userId, roomId, text);
    await waitForServerDraft(baseUrl, roomId, userId, text);

    await page.goto(`${baseUrl}/n/drafts`);
    const card = page.getByTestId(`draft-card-${roomId}:root`);
    await card.waitFor({ timeout: 20000 });
    await card.getByText(text).waitFor({ timeout: 10000 });

    await page.getByTestId(`draft-delete-${roomId}:root`).click();
    await card.waitFor({ state: 'detached', timeout: 10000 });
    const cleared = await waitFor(() => serverDraft(baseUrl, roomId, userId), (d) => d?.message === '', 10000, 'the service draft to be cleared');
    assert(cleared && cleared.revision > 1, 'the clear was written at the service');
    // Read again from the service and the local store, the draft stays gone.
    await page.reload();
    await page.getByTestId('drafts-sent-frame').waitFor({ timeout: 20000 });
    await page.waitForFunction(() => !document.querySelector('[aria-label="Loading drafts"]'), undefined, { timeout: 10000 });
    assertEqual(await card.count(), 0, 'cards of the deleted draft after a reload');
  } finally {
    await context.close();
  }
});

for (const mode of ['plain', 'rich'] as const) {
  test(`opening a draft from the drafts list puts the caret in that room's composer (${mode})`, async ({ baseUrl, browser }) => {
    // At phone width, where a room's composer does not take the focus by itself.
    const context = await browser.newContext({ viewport: PHONE });
    try {
      const text = `Draft to finish later ${mode} ${Date.now()}`;
      const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode, roomName: `drafts-open-${mode}-${Date.now()}` });
      await field.click();
      await page.keyboard.type(text);
      await waitForServerDraft(baseUrl, roomId, userId, text);

      await page.goto(`${baseUrl}/n/drafts`);
      const card = page.getByTestId(`draft-card-${roomId}:root`);
      await card.getByText(text).waitFor({ timeout: 20000 });
      await card.click();
      await page.waitForURL((url) => url.pathname.endsWith(`/r/${roomId}`), { timeout: 15000 });
      // The focused element is the room's own field, holding the draft.
      await page.waitForFunction(
        (want) => {
          const active = document.activeElement as HTMLElement | null;
          const input = active?.closest('[data-testid="message-input"]');
          return !!input && !!input.closest('[data-testid="room-view"]') && (active?.textContent || (active as HTMLTextAreaElement).value || '').includes(want);
        },
        text,
        { timeout: 15000 },
      );
    } finally {
      await context.close();
    }
  });
}

test('a bookmark opens its message in the room beside the bookmarks list', async ({ baseUrl, browser }) => {
  const roomName = `bookmarks-list-${Date.now()}`;
  const { roomId, ids } = await seedRoom(baseUrl, roomName, 120);
  // An old message, so that the room has to open at it rather than at the newest page.
  const messageId = ids[10];
  const token = await accessToken(baseUrl, ALEX);
  const marked = await fetch(`${baseUrl}/api/v1/messages/${roomId}/${messageId}/bookmark`, { method: 'POST', headers: { Authorization: `Bearer ${token}` } });
  assert(marked.ok, `bookmarking: ${marked.status}`);

  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const page = await context.newPage();
    await signedInPage(page, baseUrl);
    await page.goto(`${baseUrl}/b`);
    const row = page.locator(`[data-testid^="bookmark-row-"]`).filter({ hasText: roomName });
    await row.waitFor({ timeout: 20000 });
    await row.click();
    await page.waitForURL((url) => url.pathname.startsWith('/b/') && url.pathname.endsWith(`/r/${roomId}`) && url.searchParams.get('messageId') === messageId, { timeout: 10000 });
    await waitForRowInView(page, messageId);
    // The list stays beside the room.
    await row.waitFor({ timeout: 5000 });
  } finally {
    await context.close();
  }
});

test('on a phone a long press on a bookmark offers its menu with the message previewed, and a sideways swipe switches the scope', async ({ baseUrl, browser }) => {
  const roomName = `bookmarks-touch-${Date.now()}`;
  const { roomId, ids } = await seedRoom(baseUrl, roomName, 3);
  const token = await accessToken(baseUrl, ALEX);
  const marked = await fetch(`${baseUrl}/api/v1/messages/${roomId}/${ids[1]}/bookmark`, { method: 'POST', headers: { Authorization: `Bearer ${token}` } });
  assert(marked.ok, `bookmarking: ${marked.status}`);
  const stored = (await (await fetch(`${baseUrl}/__local/chat/rooms/${roomId}/messages`)).json()) as { messages: { id: string; content: { text?: string }[] }[] };
  const text = stored.messages.find((m) => m.id === ids[1])?.content.map((c) => c.text ?? '').join('\n').trim() ?? '';
  assert(text, 'the bookmarked message has text');

  const context = await phoneContext(browser);
  try {
    const page = await context.newPage();
    await signedInPage(page, baseUrl);
    await page.goto(`${baseUrl}/b`);
    const row = page.locator(`[data-testid^="bookmark-row-"]`).filter({ hasText: roomName });
    await row.waitFor({ timeout: 20000 });
    const bookmarkId = (await row.getAttribute('data-testid'))!.replace('bookmark-row-', '');
    const cdp = await context.newCDPSession(page);
    await longPress(cdp, page, row);
    const sheet = page.getByTestId(`bookmark-sheet-${bookmarkId}`);
    await sheet.getByRole('menuitem', { name: 'Remove bookmark' }).waitFor({ timeout: 5000 });
    await page.getByTestId(`bookmark-sheet-${bookmarkId}-preview`).getByText(text.split('\n')[0], { exact: false }).waitFor();
    assertEqual(new URL(page.url()).pathname, '/b', 'the route after the long press');
    await page.getByRole('dialog').getByLabel('Close').first().click();
    await sheet.waitFor({ state: 'detached', timeout: 5000 });

    const selected = (scope: string) => page.getByTestId(`bookmarks-scope-${scope}`).getAttribute('aria-selected');
    const area = page.getByTestId('bookmarks-swipe-area');
    await swipe(cdp, area, -200);
    await page.waitForFunction(() => document.querySelector('[data-testid="bookmarks-scope-threads"]')?.getAttribute('aria-selected') === 'true', undefined, { timeout: 5000 });
    await swipe(cdp, area, -200);
    await page.waitForFunction(() => document.querySelector('[data-testid="bookmarks-scope-channels"]')?.getAttribute('aria-selected') === 'true', undefined, { timeout: 5000 });
    await swipe(cdp, area, 200);
    await page.waitForFunction(() => document.querySelector('[data-testid="bookmarks-scope-threads"]')?.getAttribute('aria-selected') === 'true', undefined, { timeout: 5000 });
    assertEqual(await selected('all'), 'false', 'All after swiping away from it');
  } finally {
    await context.close();
  }
});
