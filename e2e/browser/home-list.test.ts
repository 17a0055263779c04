import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { apiAs, postJson } from './chat-room-page';
import { composerText, personId, sendEnabled, waitForSends } from './composer-page';
import { assert, assertEqual, test } from './harness';
import { longPress, phoneContext } from './touch-page';

// The home list against the local service: the pinned cut by density, the mention badge, creating a channel in
// two steps, and a send from the compose view opening its new thread at the top of the threads.

const ALEX = 'alex@northwind.studio';

interface HomeSeed {
  pinned_ids: string[];
  mention_room_id: string | null;
}

async function homeSeed(baseUrl: string, body: Record<string, unknown>): Promise<HomeSeed> {
  const reply = await postJson(baseUrl, '/__local/chat/home-seed', { email: ALEX, ...body });
  assert(reply.ok, `seeding the home list: ${reply.status}`);
  return (await reply.json()) as HomeSeed;
}

async function signedIn(page: Page, baseUrl: string, items: Record<string, unknown> = {}): Promise<string> {
  await signInThroughLogin(page, baseUrl, ALEX);
  return setItems(page, baseUrl, items);
}

async function setItems(page: Page, baseUrl: string, items: Record<string, unknown>): Promise<string> {
  const id = await personId(baseUrl, ALEX);
  await page.evaluate(
    ({ id, items }) => {
      for (const [name, value] of Object.entries(items)) localStorage.setItem(`${id}:${name}`, JSON.stringify(value));
    },
    { id, items },
  );
  return id;
}

const roomOnTab = (tab: string) => (url: URL) => /^\/h\/[0-9a-f-]+$/.test(url.pathname) && url.searchParams.get('tab') === tab;

const shownRows = (page: Page, ids: string[]) =>
  page.evaluate((ids) => ids.filter((id) => document.querySelector(`[data-testid="home-room-${id}"]`)).length, ids);

async function waitForRows(page: Page, ids: string[], count: number, what: string): Promise<void> {
  await page.waitForFunction(
    ({ ids, count }) => ids.filter((id) => document.querySelector(`[data-testid="home-room-${id}"]`)).length === count,
    { ids, count },
    { timeout: 20000 },
  ).catch(async () => {
    throw new Error(`${what}: expected ${count} rows, saw ${await shownRows(page, ids)}`);
  });
}

test('12 pinned rooms show 5 in the comfortable density and 10 in the compact one before "Show more"', async ({ baseUrl, newPage }) => {
  const { pinned_ids: pinned } = await homeSeed(baseUrl, { pinned: 12 });
  const page = await newPage();
  await signedIn(page, baseUrl, { compactMode: false });
  await page.goto(`${baseUrl}/h`);
  await waitForRows(page, pinned, 5, 'comfortable');
  await page.getByTestId('home-pinned-more').waitFor({ timeout: 10000 });

  await setItems(page, baseUrl, { compactMode: true });
  await page.reload();
  await waitForRows(page, pinned, 10, 'compact');
  await page.getByTestId('home-pinned-more').click();
  await waitForRows(page, pinned, 12, 'after "Show more"');
  // The newest update comes first.
  const order = await page.evaluate(
    (ids) => [...document.querySelectorAll('[data-testid^="home-room-"]')].map((el) => el.getAttribute('data-testid')!.slice('home-room-'.length)).filter((id) => ids.includes(id)),
    pinned,
  );
  assertEqual(order, [...pinned].reverse(), 'pinned order');
});

test('a room with 150 unread mentions shows "99+"', async ({ baseUrl, newPage }) => {
  const { mention_room_id: roomId } = await homeSeed(baseUrl, { mentions: 150 });
  assert(roomId, 'a mention room was seeded');
  const page = await newPage();
  await signedIn(page, baseUrl);
  await page.goto(`${baseUrl}/h`);
  const row = page.getByTestId(`home-room-${roomId}`);
  await row.waitFor({ timeout: 20000 });
  await row.getByText('99+', { exact: true }).waitFor({ timeout: 10000 });
});

test('a channel is created in two steps with a colleague added, and opens', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signedIn(page, baseUrl);
  await page.goto(`${baseUrl}/h`);
  await page.getByTestId('home-create').click();
  await page.getByRole('menuitem', { name: 'New channel' }).click();
  const dialog = page.getByTestId('create-channel-dialog');
  await dialog.getByText('Step 1 of 2').waitFor();
  const next = page.getByTestId('create-channel-next');
  assert(await next.isDisabled(), 'Next waits for a name');
  await page.getByTestId('create-channel-name').fill('offsite-2027');
  await next.click();
  await dialog.getByText('Step 2 of 2').waitFor();
  await dialog.getByText('offsite-2027', { exact: true }).waitFor();
  await page.getByTestId('create-channel-team').click();
  await dialog.getByText('#offsite-2027', { exact: true }).waitFor();
  await page.getByTestId('create-channel-members-only').click();
  await page.getByLabel('Add people or search members').fill('priya');
  await dialog.getByText('Priya Nair', { exact: true }).click();
  await page.getByTestId('create-channel-create').click();
  await page.waitForURL(roomOnTab('channels'), { timeout: 20000 });
  await page.getByText('Added 1 member', { exact: true }).waitFor({ timeout: 10000 });

  const roomId = new URL(page.url()).pathname.split('/').pop()!;
  const rooms = (await (await fetch(`${baseUrl}/__local/chat/rooms`)).json()) as { rooms: { id: string; name: string; type: string; member_ids: string[] }[] };
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; name: string }[] };
  const priya = people.people.find((p) => p.name === 'Priya Nair');
  const room = rooms.rooms.find((r) => r.id === roomId);
  assert(room && priya, 'the service has the new room and Priya');
  assertEqual([room.name, room.type, room.member_ids.includes(priya.user_id)], ['offsite-2027', 'CHANNEL', true], 'name, kind and the added colleague');
  await page.getByTestId(`home-room-${roomId}`).waitFor({ timeout: 20000 });
});

test('a slide-deck send from the compose view opens the new thread, listed first among the threads', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signedIn(page, baseUrl, { richComposerPreference: 'plain', enterKeyBehavior: 'send' });
  await page.goto(`${baseUrl}/h?creationType=slides`);
  await page.getByTestId('compose-view').waitFor({ timeout: 20000 });
  const field = page.getByTestId('composer-input');
  await field.waitFor();
  await page.waitForFunction(() => document.querySelector('[data-testid="composer-input"]')?.getAttribute('aria-label') === 'Describe your slide deck', null, { timeout: 10000 });
  await field.fill('Plan the team offsite');
  await sendEnabled(page, true);
  await field.press('Enter');
  await page.waitForURL(roomOnTab('threads'), { timeout: 20000 });
  const threadId = new URL(page.url()).pathname.split('/').pop()!;
  const [sent] = await waitForSends(baseUrl, 1);
  assertEqual([sent.room_id, sent.args.output_requested], [threadId, 'slides'], 'the send went to the landing thread asking for slides');
  await page.getByTestId('home-scope-threads').click();
  await page.waitForFunction(
    (id) => document.querySelector('[data-testid^="home-room-"]')?.getAttribute('data-testid') === `home-room-${id}`,
    threadId,
    { timeout: 20000 },
  );
});

test('a direct message already in the cached lists opens from the To: field without a find-dm request', async ({ baseUrl, newPage }) => {
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; name: string; email: string }[] };
  const alex = people.people.find((p) => p.email === ALEX)!;
  const jonas = people.people.find((p) => p.name === 'Jonas Berg')!;
  const rooms = (await (await fetch(`${baseUrl}/__local/chat/rooms`)).json()) as { rooms: { id: string; type: string; member_ids: string[] }[] };
  const dm = rooms.rooms.find((r) => r.type === 'DM' && r.member_ids.length === 2 && r.member_ids.includes(alex.user_id) && r.member_ids.includes(jonas.user_id));
  assert(dm, 'the seeded direct message with Jonas');

  const page = await newPage();
  await signedIn(page, baseUrl);
  await page.goto(`${baseUrl}/h?tab=dms`);
  await page.getByTestId(`home-room-${dm.id}`).waitFor({ timeout: 20000 });
  await page.getByTestId('home-create').click();
  await page.getByRole('menuitem', { name: 'Send DM' }).click();
  const field = page.getByLabel('Recipients');
  await field.waitFor({ timeout: 20000 });
  const landingUrl = page.url();
  await fetch(`${baseUrl}/__local/requests`, { method: 'DELETE' });
  await field.fill('Jonas');
  await page.getByRole('menuitem', { name: /Jonas Berg/ }).click();
  await page.waitForURL((url) => url.pathname === `/h/${dm.id}`, { timeout: 20000 });
  assert(page.url() !== landingUrl, 'left the landing conversation');
  const { requests } = (await (await fetch(`${baseUrl}/__local/requests`)).json()) as { requests: { method: string; path: string }[] };
  assertEqual(requests.filter((r) => r.path.endsWith('/channels/find-dm')).length, 0, 'find-dm requests');
});

test('text typed in the compose view is still there after a reload', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signedIn(page, baseUrl, { richComposerPreference: 'plain' });
  await page.goto(`${baseUrl}/compose`);
  const field = page.getByTestId('composer-input');
  await field.waitFor({ timeout: 20000 });
  await sendEnabled(page, false);
  await field.fill('Draft for the offsite agenda');
  await sendEnabled(page, true);
  // The local write follows typing by 300 ms; wait until it is stored rather than for a fixed time.
  await page.waitForFunction(() => Object.keys(localStorage).some((k) => k.endsWith(':drafts') && (localStorage.getItem(k) ?? '').includes('Draft for the offsite agenda')), null, { timeout: 10000 });
  const stored = await page.evaluate(() => Object.entries(localStorage).filter(([k]) => k.endsWith(':drafts')).map(([, v]) => v));
  await page.reload();
  await field.waitFor({ timeout: 20000 });
  await sendEnabled(page, true).catch(async () => {
    throw new Error(`the composer after a reload shows "${await composerText(page, 'plain')}"; stored ${JSON.stringify(stored)}`);
  });
  assertEqual(await composerText(page, 'plain'), 'Draft for the offsite agenda', 'the composer after a reload');
});

test("a two-person direct message row shows the other person's status emoji after their name", async ({ baseUrl, newPage }) => {
  const priya = await apiAs(baseUrl, 'priya@northwind.studio');
  const statusId = crypto.randomUUID();
  const made = await priya('POST', '/users/me/statuses', { status_id: statusId, status_text: 'At the offsite', emoji_unicode: '🏕️', timezone: 'UTC' });
  assertEqual(made.status, 200, 'status created');
  try {
    const page = await newPage();
    await signedIn(page, baseUrl);
    await page.goto(`${baseUrl}/h?tab=dms`);
    const row = page.locator('[data-testid^="home-room-"]').filter({ hasText: 'Priya Nair' }).first();
    await row.getByLabel('At the offsite').waitFor({ timeout: 20000 });
    assertEqual(await row.getByLabel('At the offsite').textContent(), '🏕️', 'the status emoji after the name');
  } finally {
    await priya('DELETE', `/users/me/statuses/${statusId}`);
  }
});

test('on a phone a long press on a room row opens its menu with a preview of the room, and a tap still opens the room', async ({ baseUrl, browser }) => {
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; name: string; email: string }[] };
  const alex = people.people.find((p) => p.email === ALEX)!;
  const jonas = people.people.find((p) => p.name === 'Jonas Berg')!;
  const rooms = (await (await fetch(`${baseUrl}/__local/chat/rooms`)).json()) as { rooms: { id: string; type: string; member_ids: string[] }[] };
  const dm = rooms.rooms.find((r) => r.type === 'DM' && r.member_ids.length === 2 && r.member_ids.includes(alex.user_id) && r.member_ids.includes(jonas.user_id));
  assert(dm, 'the seeded direct message with Jonas');

  const context = await phoneContext(browser);
  try {
    const page = await context.newPage();
    await signedIn(page, baseUrl);
    await page.goto(`${baseUrl}/h?tab=dms`);
    const row = page.getByTestId(`home-room-${dm.id}`);
    await row.waitFor({ timeout: 20000 });
    const cdp = await context.newCDPSession(page);
    await longPress(cdp, page, row);
    const sheet = page.getByTestId(`home-room-sheet-${dm.id}`);
    await sheet.waitFor({ timeout: 5000 });
    await page.getByTestId(`home-room-sheet-${dm.id}-preview`).getByText('Jonas Berg', { exact: true }).waitFor();
    for (const entry of ['Copy link', 'Settings']) await sheet.getByRole('menuitem', { name: entry, exact: true }).waitFor();
    // The lift that ended the press opened nothing behind the sheet.
    assertEqual(new URL(page.url()).pathname, '/h', 'the route after the long press');
    await page.getByRole('dialog').getByLabel('Close').first().click();
    await sheet.waitFor({ state: 'detached', timeout: 5000 });
    await row.tap();
    await page.waitForURL((url) => url.pathname === `/h/${dm.id}`, { timeout: 15000 });
  } finally {
    await context.close();
  }
});
