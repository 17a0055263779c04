import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, postJson } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// The room view against the local service: old links redirect to the home tab, a room that is gone leaves with one
// "Access denied", and a room's owner renames, deletes and leaves it from the header's menu.

const ALEX = 'alex@northwind.studio';
const ACCESS_DENIED = 'Access denied';

async function createChannel(baseUrl: string, email: string, name: string): Promise<string> {
  const token = await accessToken(baseUrl, email);
  const reply = await fetch(`${baseUrl}/api/v1/channels`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ message: '', name, is_thread: false, visibility: 'MEMBERS_ONLY', membership_policy: 'SUBSCRIBERS_ONLY' }),
  });
  if (!reply.ok) throw new Error(`creating ${name}: ${reply.status}`);
  const room = (await reply.json()) as { id?: string; channel_id?: string };
  const id = room.id ?? room.channel_id;
  if (!id) throw new Error(`creating ${name}: no id in the reply`);
  return id;
}

async function countText(page: Page, text: string): Promise<number> {
  return page.getByText(text, { exact: true }).count();
}

function path(page: Page): URL {
  return new URL(page.url());
}

async function openMenuEntry(page: Page, label: string): Promise<void> {
  await page.getByTestId('room-more-options').click();
  await page.getByRole('menuitem', { name: label }).click();
}

test('an old thread link lands on the home tab at the same message', async ({ baseUrl, newPage }) => {
  const seeded = (await (await postJson(baseUrl, '/__local/chat/seed', { room: `redirect-${Date.now()}`, count: 120 })).json()) as { room_id: string; message_ids: string[] };
  const target = seeded.message_ids[10];
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/r/${seeded.room_id}?messageId=${target}&returnTo=${encodeURIComponent('//evil.example')}`);
  await page.waitForURL((url) => url.pathname === `/h/${seeded.room_id}`, { timeout: 20000 });
  const url = path(page);
  assertEqual(url.searchParams.get('tab'), 'home', 'the tab');
  assertEqual(url.searchParams.get('messageId'), target, 'the focused message');
  assertEqual(url.searchParams.get('returnTo') ?? '', '', 'a return target that is not kept');
  await page.locator(`[data-message-id="${target}"], [data-testid="message-row-${target}"]`).first().waitFor({ timeout: 20000 });
});

test('a room that answers 404 shows one "Access denied" and lands on the tab\u2019s fallback', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  const missing = '0190d1c2-0000-7000-8000-000000000404';
  await page.goto(`${baseUrl}/h/${missing}?tab=dms`);
  await page.waitForURL((url) => url.pathname === '/h' && url.searchParams.get('tab') === 'dms', { timeout: 20000 });
  await page.getByText(ACCESS_DENIED, { exact: true }).first().waitFor({ timeout: 10000 });
  // The list the fallback shows has settled once its own requests are done; the toast is still counted once.
  await page.waitForLoadState('networkidle');
  assertEqual(await countText(page, ACCESS_DENIED), 1, 'the "Access denied" toasts');
});

test('the owner renames a channel, and deleting the open channel leaves without "Access denied"', async ({ baseUrl, newPage }) => {
  const roomId = await createChannel(baseUrl, ALEX, `plans-${Date.now() % 100000}`);
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/h/${roomId}?tab=channels`);
  await page.getByTestId('room-title').waitFor({ timeout: 20000 });

  await openMenuEntry(page, 'Rename');
  const field = page.getByTestId('rename-room-input');
  await field.fill('  roadmap  ');
  await page.getByTestId('rename-room-confirm').click();
  await page.waitForFunction(() => document.querySelector('[data-testid=room-title]')?.textContent === 'roadmap', undefined, { timeout: 10000 });

  await openMenuEntry(page, 'Delete channel');
  await page.getByText('You are about to delete "roadmap". This action cannot be undone.').waitFor();
  await page.getByTestId('delete-room-confirm').click();
  await page.waitForURL((url) => url.pathname === '/h' && url.searchParams.get('tab') === 'channels', { timeout: 10000 });
  await page.getByText('Channel deleted', { exact: true }).waitFor({ timeout: 10000 });
  await page.waitForLoadState('networkidle');
  assertEqual(await countText(page, ACCESS_DENIED), 0, 'the "Access denied" toasts');
  const meta = await fetch(`${baseUrl}/api/v1/channels/${roomId}/meta`, { headers: { Authorization: `Bearer ${await accessToken(baseUrl, ALEX)}` } });
  assert(meta.status === 404 || meta.status === 403, `the deleted room still answers ${meta.status}`);
});

test('a member leaves a channel from its menu and lands on the home list', async ({ baseUrl, newPage }) => {
  const roomId = await createChannel(baseUrl, 'priya@northwind.studio', `leave-${Date.now() % 100000}`);
  const token = await accessToken(baseUrl, 'priya@northwind.studio');
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; email: string }[] };
  const alexId = people.people.find((p) => p.email === ALEX)!.user_id;
  await fetch(`${baseUrl}/api/v1/channels/${roomId}/members/batch`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ members: [{ user_id: alexId, role: 'MEMBER' }] }),
  });
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/h/${roomId}?tab=home`);
  await page.getByTestId('room-title').waitFor({ timeout: 20000 });
  await openMenuEntry(page, 'Leave channel');
  await page.getByTestId('leave-remove-confirm').click();
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 10000 });
  await page.waitForLoadState('networkidle');
  assertEqual(await countText(page, ACCESS_DENIED), 0, 'the "Access denied" toasts');
  const members = await waitFor(
    async () => (await (await fetch(`${baseUrl}/api/v1/channels/${roomId}/members`, { headers: { Authorization: `Bearer ${token}` } })).json()) as unknown,
    (reply) => !JSON.stringify(reply).includes(alexId),
    10000,
    'alex gone from the members',
  );
  assert(members, 'the members reply');
});

test('a new direct message asks for people in its header and composer until someone is chosen', async ({ baseUrl, newPage }) => {
  const token = await accessToken(baseUrl, ALEX);
  const reply = await fetch(`${baseUrl}/api/v1/channels/landing-dm`, { method: 'PUT', headers: { Authorization: `Bearer ${token}` } });
  const landing = (await reply.json()) as { channel_id?: string; id?: string };
  const roomId = landing.channel_id ?? landing.id;
  assert(roomId, 'the landing direct message has an id');
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/h/${roomId}?tab=dms`);
  await page.getByTestId('dm-recipient-field').waitFor({ timeout: 20000 });
  assertEqual(await page.getByTestId('room-more-options').count(), 0, 'header buttons while choosing people');
  // The composer's prompt, in whichever editor it shows.
  await page.waitForFunction(() => document.body.innerHTML.includes('Select people to message'), undefined, { timeout: 10000 });
});

test('a route with main "replies" opens the thread beside the room, and its composer sends into the thread', async ({ baseUrl, newPage }) => {
  const rooms = (await (await fetch(`${baseUrl}/__local/chat/rooms`)).json()) as { rooms: { id: string; name: string }[] };
  const design = rooms.rooms.find((r) => r.name === 'design')!.id;
  const stored = (await (await fetch(`${baseUrl}/__local/chat/rooms/${design}/messages`)).json()) as { messages: { id: string; thread_root_id?: string | null }[] };
  const rootId = stored.messages.find((m) => stored.messages.some((o) => o.thread_root_id === m.id))?.id;
  assert(rootId, 'a seeded thread in design');
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, ALEX);
  await page.goto(`${baseUrl}/h/${design}?tab=home&main=replies&threadRootId=${rootId}`);
  const panel = page.getByTestId('thread-panel');
  await panel.getByTestId('thread-root').waitFor({ timeout: 20000 });
  await panel.getByTestId(`message-row-${rootId}`).waitFor();
  await fetch(`${baseUrl}/__local/chat/gateway/sends`, { method: 'DELETE' });
  const field = panel.locator('[data-testid=composer-input], [data-testid=composer-rich-input] [contenteditable=true]').first();
  await field.click();
  await page.keyboard.type('Sounds good from the thread');
  await page.keyboard.press('Enter');
  const sends = await waitFor(
    async () => ((await (await fetch(`${baseUrl}/__local/chat/gateway/sends`)).json()) as { sends: { room_id: string; args: Record<string, unknown> }[] }).sends,
    (list) => list.length >= 1,
    10000,
    'the thread send',
  );
  assertEqual(sends[0].args.thread_root_id, rootId, 'the send goes to the thread');
  await page.getByTestId('thread-back').click();
  await page.waitForFunction(() => !document.querySelector('[data-testid=thread-panel]'), undefined, { timeout: 10000 });
  assertEqual(new URL(page.url()).searchParams.get('main'), 'channel', 'the main view after closing the thread');
});

test('the To: field refuses the user\u2019s own address, tells a failed check, and invites an unknown address once the service agrees', async ({ baseUrl, newPage }) => {
  const stamp = `${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
  const me = `dm-check-${stamp}@northwind.studio`;
  const invitee = `guest-${stamp}@elsewhere.example`;
  const token = await accessToken(baseUrl, me);
  const landing = (await (await fetch(`${baseUrl}/api/v1/channels/landing-dm`, { method: 'PUT', headers: { Authorization: `Bearer ${token}` } })).json()) as { channel_id?: string };
  const roomId = landing.channel_id;
  assert(roomId, 'the landing direct message has an id');
  const page = await newPage();
  await signInThroughLogin(page, baseUrl, me);
  await page.goto(`${baseUrl}/h/${roomId}?tab=dms`);
  const field = page.getByLabel('Recipients');
  await field.waitFor({ timeout: 20000 });

  // Enter does nothing until the search has answered for the address; then the user's own one is refused.
  await field.fill(me);
  const refused = page.getByText(`${me} can\u2019t be messaged here`);
  await waitFor(
    async () => {
      await field.press('Enter');
      return refused.count();
    },
    (count) => count > 0,
    15000,
    'the refusal of the own address',
  );

  // The check of an unknown address fails once: nothing is added, and the user is asked to try again.
  const preview = `/api/v1/channels/${roomId}/members/preview`;
  assert((await postJson(baseUrl, '/__local/error-mode', { path: preview, method: 'POST', status: 503, times: 1 })).ok, 'the failing check');
  await field.fill(invitee);
  const offer = page.getByRole('menuitem', { name: new RegExp(invitee.replace(/[.]/g, '\\.')) });
  await offer.getByText('Send invite to join this DM').waitFor({ timeout: 15000 });
  await field.press('Enter');
  await page.getByText(`Couldn\u2019t check ${invitee} just now \u2014 try again`).waitFor({ timeout: 10000 });
  assertEqual(await page.getByLabel(`Remove ${invitee}`).count(), 0, 'chips after the failed check');

  // Asked again, the service would invite them: a pending invitee, and the landing conversation stays.
  await field.fill('');
  await field.fill(invitee);
  await offer.getByText('Send invite to join this DM').waitFor({ timeout: 15000 });
  await field.press('Enter');
  await page.getByLabel(`Remove ${invitee}`).waitFor({ timeout: 10000 });
  assertEqual(new URL(page.url()).pathname, `/h/${roomId}`, 'the route with a pending invitee');
  assertEqual(await field.inputValue(), '', 'the field after the invitee was added');
});
