import { accessToken } from './chat-room-page';
import { ALEX, openComposer } from './composer-page';
import { locallyStored, serverDraft, waitForServerDraft } from './drafts-page';
import { assert, assertEqual, test } from './harness';
import { seedRoom, signedInPage, waitForRowInView } from './message-list-page';
import { waitFor } from './realtime-page';

// The lists of the Activities and Bookmarks tabs against the local service: the drafts list with a draft typed in
// a room, and a bookmark that opens its message in the room beside the list.

const VIEWPORT = { width: 1280, height: 800 };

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
