import path from 'node:path';

import type { Page } from 'playwright-core';

import { SEEDED_PEOPLE, seededRoomId } from '../../local-service/src/chat/seed';
import { PENDING_INVITE_EMAIL } from '../../local-service/src/chat/seedSharing';

import { bundleForBrowser } from './bundle';
import { accessToken, apiAs, createChannel, type Api } from './chat-room-page';
import { assert, assertEqual, test, type TestContext } from './harness';

// The share dialog in Chromium against the local service, as Alex, owner of a fresh channel: sharing it with a
// colleague, a pasted address list, leaving unsaved changes, and handing the channel over.

const SCRIPT_PATH = '/__e2e/realtime.js';
const SHOTS = process.env.SHARE_DIALOG_SHOTS;
const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;
let script: Promise<string> | undefined;

const newChannel = (alex: Api, name: string, members: string[] = []) =>
  createChannel(alex, { name, visibility: 'MEMBERS_ONLY', membership_policy: 'SUBSCRIBERS_ONLY' }, members);

async function openShare(ctx: TestContext, roomId: string, options: { width?: number; dark?: boolean; readOnly?: boolean } = {}): Promise<Page> {
  script ??= bundleForBrowser(path.join(__dirname, 'pages', 'share-dialog.tsx'), {
    'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts'),
  });
  const body = await script;
  const token = await accessToken(ctx.baseUrl, ALEX.email);
  const page = await ctx.newPage();
  await page.setViewportSize({ width: options.width ?? 1280, height: 800 });
  await page.emulateMedia({ colorScheme: options.dark ? 'dark' : 'light' });
  await page.addInitScript(
    ({ t, user }) => {
      window.__shareToken = t;
      window.__shareUser = user;
    },
    { t: token, user: { id: ALEX.userId, name: ALEX.name, email: ALEX.email } },
  );
  await page.route((url) => url.pathname === SCRIPT_PATH, (route) => route.fulfill({ contentType: 'text/javascript', body }));
  await page.goto(`${ctx.baseUrl}/__local/realtime/page?room=${encodeURIComponent(roomId)}${options.readOnly ? '&readOnly=1' : ''}`);
  await page.getByTestId(`share-member-${ALEX.email}`).waitFor({ timeout: 15000 });
  return page;
}

const toast = (page: Page, text: string) => page.getByText(text, { exact: true }).first().waitFor({ timeout: 10000 });
const pick = async (page: Page, typed: string, option: string) => {
  await page.getByTestId('share-add-input').fill(typed);
  await page.getByTestId('share-add-options').getByText(option, { exact: true }).click();
};
// The list refreshes right after a save; a menu opened while its rows are redrawn may close again, so the
// trigger is pressed again until the entry could be chosen.
async function chooseRowMenuEntry(page: Page, name: string, entry: string) {
  for (let attempt = 0; attempt < 5; attempt += 1) {
    await page.getByLabel(`Options for ${name}`, { exact: true }).click();
    try {
      await page.getByRole('menuitemcheckbox', { name: entry }).click({ timeout: 2000 });
      return;
    } catch {
      // pressed again below
    }
  }
  throw new Error(`the menu of ${name} did not offer ${entry}`);
}
const dialogOpen = (page: Page) => page.evaluate(() => window.__shareDialog.open);

test('sharing a channel with a colleague: Save adds them, their row appears and they see the room', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await newChannel(alex, 'roadmap-review');
  const page = await openShare(ctx, roomId);
  await page.getByText('Share "roadmap-review"', { exact: true }).waitFor();
  assertEqual(await page.getByTestId('share-save').innerText(), 'Done', 'the main button before any change');

  await pick(page, 'jonas', 'Jonas Berg');
  await page.getByTestId(`share-pending-${JONAS.email}`).waitFor();
  await page.getByText('Adding 1 person', { exact: true }).waitFor();
  await page.getByTestId('share-pending-changes').waitFor();
  assertEqual(await page.getByTestId('share-save').innerText(), 'Save', 'the main button with a pending row');

  await page.getByTestId('share-save').click();
  await toast(page, 'Added 1 member');
  await page.getByTestId(`share-member-${JONAS.email}`).waitFor();
  assertEqual(await page.getByTestId(`share-pending-${JONAS.email}`).count(), 0, 'pending rows once saved');
  assertEqual(await page.getByTestId('share-save').innerText(), 'Done', 'the main button once saved');

  // A role change waits for Save like an addition.
  await chooseRowMenuEntry(page, JONAS.name, 'Guest');
  await page.getByTestId('share-pending-changes').waitFor();
  await page.getByTestId('share-save').click();
  await toast(page, 'Updated 1 role');
  const jonasRole = (await alex('GET', `/channels/${roomId}/members/search?q=jonas`)).body.members[0].role;
  assertEqual(jonasRole, 'GUEST', 'the saved role');

  const jonas = await apiAs(ctx.baseUrl, JONAS.email);
  const listed = (await jonas('GET', '/channels/list?scope=channels')).body.rooms.map((r: { id: string }) => r.id);
  assert(listed.includes(roomId), 'the colleague lists the shared channel');
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, 'share-saved-wide-light.png') });
});

test('a pasted list of three addresses, one already a member, leaves two pending rows and says why', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await newChannel(alex, 'field-notes', [PRIYA.userId]);
  const page = await openShare(ctx, roomId);
  await page.getByTestId(`share-member-${PRIYA.email}`).waitFor();

  await page.getByTestId('share-add-input').fill(`Priya <${PRIYA.email.toUpperCase()}>; jonas@northwind.studio, guest@elsewhere.example`);
  await toast(page, 'Removed 1 address that already has access or cannot be added');
  await page.getByTestId(`share-pending-${JONAS.email}`).waitFor();
  await page.getByTestId('share-pending-guest@elsewhere.example').getByText('Will receive invite', { exact: false }).waitFor();
  assertEqual(await page.getByTestId(`share-pending-${PRIYA.email}`).count(), 0, 'the member is not pending');
  assertEqual(await page.getByTestId('share-add-input').inputValue(), '', 'the field once the list became rows');
  await page.getByText('Adding 2 people', { exact: true }).waitFor();

  await page.getByTestId('share-save').click();
  await toast(page, 'Added 2 members');
  await page.getByTestId('share-member-guest@elsewhere.example').getByText('Invite pending', { exact: true }).waitFor();
  if (SHOTS) {
    for (const [width, dark, name] of [
      [1280, false, 'wide-light'],
      [1280, true, 'wide-dark'],
      [640, false, 'phone-light'],
      [640, true, 'phone-dark'],
    ] as const) {
      const shot = await openShare(ctx, roomId, { width, dark });
      await shot.getByTestId('share-member-guest@elsewhere.example').waitFor();
      await shot.getByTestId('share-add-input').fill('priya');
      await shot.getByTestId('share-add-input').fill('');
      await shot.screenshot({ path: path.join(SHOTS, `share-${name}.png`) });
      await shot.close();
    }
  }
});

test('closing with unsaved changes asks "Discard changes?"; keep editing keeps them, discard closes', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await newChannel(alex, 'budget-2027');
  const page = await openShare(ctx, roomId);
  await pick(page, 'priya', 'Priya Nair');
  await page.getByTestId(`share-pending-${PRIYA.email}`).waitFor();

  await page.getByLabel('Close', { exact: true }).click();
  await page.getByText('You have unsaved changes. Are you sure you want to discard them?', { exact: true }).waitFor();
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, 'share-discard-wide-light.png') });
  await page.getByText('Keep editing', { exact: true }).click();
  await page.getByTestId(`share-pending-${PRIYA.email}`).waitFor();
  assert(await dialogOpen(page), 'the dialog stays open after "Keep editing"');

  // Escape from the add field asks too.
  await page.getByTestId('share-add-input').press('Escape');
  await page.getByTestId('share-discard-confirm').click();
  await page.waitForFunction(() => window.__shareDialog.open === false);
  const members = (await alex('GET', `/channels/${roomId}/members/search`)).body.members.map((m: { email: string }) => m.email);
  assert(!members.includes(PRIYA.email), 'nothing was saved');
});

test('transferring ownership from a member row makes them owner, the user an admin, and closes the dialog', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await newChannel(alex, 'hiring-loop', [PRIYA.userId]);
  const page = await openShare(ctx, roomId);
  await page.getByLabel(`Options for ${PRIYA.name}`, { exact: true }).click();
  await page.getByRole('menuitem', { name: 'Transfer ownership' }).click();
  await page.getByText(`${PRIYA.name} will become an owner and you will become an admin. The channel’s tasks, webhooks, and connections keep working.`, { exact: true }).waitFor();
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, 'share-transfer-wide-light.png') });
  await page.getByTestId('share-owner-confirm').click();
  await page.waitForFunction(() => window.__shareDialog.open === false);

  const roles = (await alex('GET', `/channels/${roomId}/members/search`)).body.members;
  const roleOf = (email: string) => roles.find((m: { email: string }) => m.email === email)?.role;
  assertEqual(roleOf(PRIYA.email), 'OWNER', 'the new owner');
  assertEqual(roleOf(ALEX.email), 'ADMIN', 'the previous owner');
});

test('"View members" lists the members under the room\'s name and changes nothing', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await newChannel(alex, 'reading-group', [PRIYA.userId]);
  const page = await openShare(ctx, roomId, { readOnly: true });
  await page.getByText('reading-group', { exact: true }).waitFor();
  await page.getByPlaceholder('Search members', { exact: true }).waitFor();
  assertEqual(await page.getByLabel(`Options for ${PRIYA.name}`, { exact: true }).count(), 0, 'row menus when read-only');
  await page.getByTestId('share-add-input').fill('priya');
  await page.getByTestId(`share-member-${ALEX.email}`).waitFor({ state: 'detached' });
  await page.getByTestId(`share-member-${PRIYA.email}`).waitFor();
  assertEqual(await page.getByTestId('share-add-options').count(), 0, 'people offered when read-only');
});

test('an admin cancels a pending invitation after confirming it', async (ctx) => {
  const page = await openShare(ctx, seededRoomId('design'));
  const row = page.getByTestId(`share-member-${PENDING_INVITE_EMAIL}`);
  await row.getByText('Invite pending', { exact: true }).waitFor();
  await page.getByLabel(`Options for ${PENDING_INVITE_EMAIL}`, { exact: true }).click();
  await page.getByRole('menuitem', { name: 'Cancel invite' }).click();
  await page.getByText(`Are you sure you want to cancel the invitation to ${PENDING_INVITE_EMAIL}?`, { exact: true }).waitFor();
  await page.getByText('Keep Invitation', { exact: true }).waitFor();
  await page.getByTestId('share-cancel-invite-confirm').click();
  await row.waitFor({ state: 'detached' });
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const left = (await alex('GET', `/channels/${seededRoomId('design')}/members/search?q=ruiz`)).body.members;
  assertEqual(left.length, 0, 'invitations left for the address');
});

test('with no owner left, an admin appoints one found by a workspace search of two characters or more', async (ctx) => {
  const priya = await apiAs(ctx.baseUrl, PRIYA.email);
  const created = await priya('POST', '/channels', { name: 'orphaned', visibility: 'MEMBERS_ONLY', membership_policy: 'SUBSCRIBERS_ONLY' });
  const roomId = created.body.id as string;
  await priya('POST', `/channels/${roomId}/members/batch`, { members: [{ user_id: ALEX.userId, role: 'MEMBER' }] });
  await priya('PATCH', `/channels/${roomId}/members/${ALEX.userId}`, { role: 'ADMIN' });
  assertEqual((await priya('DELETE', `/channels/${roomId}/members/${PRIYA.userId}`)).status, 204, 'the owner leaving');

  const page = await openShare(ctx, roomId);
  await page.getByTestId('share-appoint-owner').click();
  await page.getByText('Choose an active member of this channel’s workspace. They do not need to be in the channel yet.', { exact: true }).waitFor();
  await page.getByTestId('share-owner-search').fill('j');
  await page.getByText('Type at least two characters to search', { exact: true }).waitFor();
  await page.getByTestId('share-owner-search').fill('jo');
  await page.getByText(JONAS.name, { exact: true }).click();
  await page.getByText(`${JONAS.name} will become an owner of this channel. Its tasks, webhooks, and connections stay with the channel.`, { exact: true }).waitFor();
  await page.getByTestId('share-owner-confirm').click();
  await page.waitForFunction(() => window.__shareDialog.open === false);
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const jonas = (await alex('GET', `/channels/${roomId}/members/search?q=jonas`)).body.members[0];
  assertEqual(jonas?.role, 'OWNER', 'the appointed owner');
});

test('"Remove access" on a member row asks first, then the row goes and the dialog stays', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await newChannel(alex, 'vendor-review', [PRIYA.userId]);
  const page = await openShare(ctx, roomId);
  await page.getByLabel(`Options for ${PRIYA.name}`, { exact: true }).click();
  await page.getByRole('menuitem', { name: 'Remove access' }).click();
  await page.getByText(`You are about to remove ${PRIYA.name} from "vendor-review".`, { exact: true }).waitFor();
  await page.getByTestId('leave-remove-confirm').click();
  await page.getByTestId(`share-member-${PRIYA.email}`).waitFor({ state: 'detached' });
  assert(await dialogOpen(page), 'the dialog stays open after removing someone');
  const members = (await alex('GET', `/channels/${roomId}/members/search`)).body.members.map((m: { email: string }) => m.email);
  assert(!members.includes(PRIYA.email), 'Priya is no longer a member');
});
