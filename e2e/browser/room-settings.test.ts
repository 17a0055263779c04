import path from 'node:path';

import type { Page } from 'playwright-core';

import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';

import { signInThroughLogin } from './accounts-signin';
import { apiAs, createChannel, postJson, type Api } from './chat-room-page';
import { assert, assertEqual, test, type TestContext } from './harness';
import { waitFor } from './realtime-page';

// The room settings panel in Chromium against the local service: who sees which fields, the visibility rule, a
// direct message becoming a private channel, and what a save sends (read from the service's request log).

const SHOTS = process.env.ROOM_SETTINGS_SHOTS;
const [ALEX, PRIYA] = SEEDED_PEOPLE;

const unique = (prefix: string) => `${prefix}-${Date.now() % 1000000}-${Math.floor(Math.random() * 1000)}`;

const teamChannel = (alex: Api, name: string, policy: 'SUBSCRIBERS_ONLY' | 'WORKSPACE_MEMBERSHIP', members: string[] = []) =>
  createChannel(alex, { name, visibility: 'WORKSPACE', membership_policy: policy }, members);

/** A direct message between Alex and a person of its own, so that no other test shares it. */
async function directMessage(baseUrl: string, alex: Api): Promise<string> {
  const name = unique('pat');
  const person = await (await postJson(baseUrl, '/__local/chat/people', { name: `Pat ${name}`, email: `${name}@northwind.studio` })).json();
  const created = await alex('POST', '/channels', { dm_user_ids: [person.user_id] });
  assertEqual(created.status, 200, 'creating the direct message');
  return created.body.id as string;
}

type Logged = { kind: string; status: number; body: Record<string, unknown> };
const settingsRequests = async (baseUrl: string, roomId: string): Promise<Logged[]> =>
  ((await (await fetch(`${baseUrl}/__local/chat/rooms/${roomId}/settings-requests`)).json()) as { requests: Logged[] }).requests;

async function openSettings(ctx: TestContext, email: string, roomId: string, options: { width?: number; dark?: boolean } = {}): Promise<Page> {
  const page = await ctx.newPage();
  await page.setViewportSize({ width: options.width ?? 1440, height: 900 });
  await page.emulateMedia({ colorScheme: options.dark ? 'dark' : 'light' });
  await signInThroughLogin(page, ctx.baseUrl, email);
  await page.goto(`${ctx.baseUrl}/h/${roomId}?tab=home`);
  await page.getByTestId('room-title').waitFor({ timeout: 20000 });
  await page.getByTestId('room-more-options').click();
  await page.getByRole('menuitem', { name: 'Manage settings' }).click();
  await page.getByTestId('room-settings-form').waitFor({ timeout: 20000 });
  // The access schema has answered once the conversation-type, visibility or agent fields settle; the agent field
  // is always there.
  await page.getByTestId('room-settings-agent').waitFor({ timeout: 20000 });
  return page;
}

const shot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `${name}.png`), fullPage: false });
};

const toast = (page: Page, text: string) => page.getByText(text, { exact: true }).first().waitFor({ timeout: 15000 });

test('a member who may not change access sees no visibility or membership fields', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('town-hall'), 'WORKSPACE_MEMBERSHIP', [PRIYA.userId]);

  const priya = await openSettings(ctx, PRIYA.email, roomId);
  // The schema's answer is what hides them, so wait for the request to have come back.
  await waitFor(async () => (await apiAs(ctx.baseUrl, PRIYA.email))('GET', `/channels/${roomId}/access-schema`), (r) => r.status === 200, 10000, 'the schema');
  await priya.getByTestId('room-settings-replies').waitFor();
  await priya.waitForLoadState('networkidle');
  assertEqual(await priya.getByTestId('room-settings-visibility').count(), 0, 'the visibility field for a member');
  assertEqual(await priya.getByTestId('room-settings-membership').count(), 0, 'the membership field for a member');
  await shot(priya, 'room-settings-member-wide-light');
});

test('the owner of a team channel sees visibility and membership', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('town-square'), 'WORKSPACE_MEMBERSHIP', [PRIYA.userId]);
  const owner = await openSettings(ctx, ALEX.email, roomId, { dark: true });
  await owner.getByTestId('room-settings-visibility').waitFor({ timeout: 15000 });
  await owner.getByTestId('room-settings-membership').waitFor();
  await shot(owner, 'room-settings-owner-wide-dark');
  // Further down: the room's context, its seal and both directions of links.
  await owner.getByTestId('room-settings-seal').waitFor();
  await owner.getByTestId('room-settings-links-outgoing').scrollIntoViewIfNeeded();
  await shot(owner, 'room-settings-owner-context-wide-dark');
});

test('switching a team channel to members-only snaps the policy, and the save sends both', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('open-house'), 'WORKSPACE_MEMBERSHIP');
  const page = await openSettings(ctx, ALEX.email, roomId);
  await page.getByTestId('room-settings-membership-WORKSPACE_MEMBERSHIP').waitFor({ timeout: 15000 });

  await page.getByTestId('room-settings-visibility-MEMBERS_ONLY').click();
  await page.getByText('This channel will no longer be discoverable; only current members keep access.', { exact: true }).waitFor();
  // Members-only allows one policy only, so the membership choice goes away.
  await page.getByTestId('room-settings-membership').waitFor({ state: 'detached' });
  await page.getByTestId('room-settings-save').click();
  await toast(page, 'Settings saved');

  const logged = await settingsRequests(ctx.baseUrl, roomId);
  assertEqual(logged.map((r) => [r.kind, r.status, r.body]), [['meta', 204, { visibility: 'MEMBERS_ONLY', membership_policy: 'SUBSCRIBERS_ONLY' }]], 'the requests');
  const meta = (await alex('GET', `/channels/${roomId}/meta`)).body.meta;
  assertEqual([meta.membership_policy], ['SUBSCRIBERS_ONLY'], 'the saved policy');
});

test('a direct message becomes a private channel: a blank name sends nothing; then meta before convert', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await directMessage(ctx.baseUrl, alex);
  const page = await openSettings(ctx, ALEX.email, roomId);
  await page.getByTestId('room-settings-type-CHANNEL').click();
  const name = page.getByTestId('room-settings-channel-name');
  await name.fill('   ');
  await page.getByTestId('room-settings-channel-name-error').waitFor();
  await page
    .getByText("Converting this direct message into a private channel can't be undone. It becomes a named, invite-only channel that you can add more people to.", { exact: true })
    .waitFor();
  await page.getByTestId('room-settings-save').click({ force: true });
  await page.waitForLoadState('networkidle');
  assertEqual(await settingsRequests(ctx.baseUrl, roomId), [], 'requests for a blank name');
  await shot(page, 'room-settings-dm-convert-wide-light');

  await name.fill('  roadmap ');
  await page.getByTestId('room-settings-replies').click();
  await page.getByTestId('room-settings-save').click();
  await toast(page, 'Settings saved');
  const logged = await settingsRequests(ctx.baseUrl, roomId);
  assertEqual(
    logged.map((r) => [r.kind, r.status, r.body]),
    [
      ['meta', 204, { replies_enabled: true }],
      ['convert', 204, { type: 'CHANNEL', name: 'roadmap' }],
    ],
    'the requests in order',
  );
  const meta = (await alex('GET', `/channels/${roomId}/meta`)).body.meta;
  assertEqual([meta.type, meta.name], ['CHANNEL', 'roadmap'], 'the converted room');
  // Once converted, the form follows the new room: no conversion is offered any more.
  await page.getByTestId('room-settings-type').waitFor({ state: 'detached', timeout: 15000 });
});

test('a save with nothing changed only says "Settings saved"', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('quiet-corner'), 'SUBSCRIBERS_ONLY');
  const page = await openSettings(ctx, ALEX.email, roomId, { width: 390 });
  await page.getByTestId('room-settings-visibility').waitFor({ timeout: 15000 });
  await shot(page, 'room-settings-phone-light');
  await page.getByTestId('room-settings-save').click();
  await toast(page, 'Settings saved');
  assertEqual(await settingsRequests(ctx.baseUrl, roomId), [], 'requests for an unchanged save');
  assert(!(await page.getByTestId('room-settings-error').count()), 'no error in the footer');
});

test('a refused save keeps the fields and says why in the footer; saving again sends the update again', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('hand-over'), 'SUBSCRIBERS_ONLY', [PRIYA.userId]);
  const page = await openSettings(ctx, ALEX.email, roomId);
  await page.getByTestId('room-settings-visibility-MEMBERS_ONLY').waitFor({ timeout: 15000 });
  await page.getByTestId('room-settings-visibility-MEMBERS_ONLY').click();
  // Alex stops being an owner behind the form's back: the save is refused.
  assertEqual((await alex('POST', `/channels/${roomId}/ownership`, { user_id: PRIYA.userId, action: 'transfer' })).status, 204, 'handing the channel over');
  const priya = await apiAs(ctx.baseUrl, PRIYA.email);
  assertEqual((await priya('PATCH', `/channels/${roomId}/members/${ALEX.userId}`, { role: 'MEMBER' })).status, 204, 'the new owner making Alex a member');
  await page.getByTestId('room-settings-save').click();
  await page.getByTestId('room-settings-error').waitFor({ timeout: 15000 });
  const checked = await page.getByTestId('room-settings-visibility-MEMBERS_ONLY').getAttribute('aria-checked');
  assertEqual(checked, 'true', 'the chosen visibility after the failure');
  assertEqual((await settingsRequests(ctx.baseUrl, roomId)).map((r) => [r.kind, r.status]), [['meta', 403]], 'the refused request');
  await shot(page, 'room-settings-refused-wide-light');

  // Made an admin again, Alex saves once more: the same update goes out again and lands.
  assertEqual((await priya('PATCH', `/channels/${roomId}/members/${ALEX.userId}`, { role: 'ADMIN' })).status, 204, 'Alex an admin again');
  await page.getByTestId('room-settings-save').click();
  await toast(page, 'Settings saved');
  await page.getByTestId('room-settings-error').waitFor({ state: 'detached' });
  const logged = await settingsRequests(ctx.baseUrl, roomId);
  assertEqual(
    logged.map((r) => [r.kind, r.status, r.body]),
    [
      ['meta', 403, { visibility: 'MEMBERS_ONLY' }],
      ['meta', 204, { visibility: 'MEMBERS_ONLY' }],
    ],
    'the requests',
  );
});

test('"Settings" in a direct message row\u2019s menu opens the room with its settings panel', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await directMessage(ctx.baseUrl, alex);
  const page = await ctx.newPage();
  await page.setViewportSize({ width: 1440, height: 900 });
  await signInThroughLogin(page, ctx.baseUrl, ALEX.email);
  await page.goto(`${ctx.baseUrl}/h?tab=dms`);
  const row = page.getByTestId(`home-room-${roomId}`);
  await row.waitFor({ timeout: 20000 });
  await row.hover();
  await row.getByLabel('More options', { exact: true }).click();
  await page.getByRole('menuitem', { name: 'Settings', exact: true }).click();
  await page.waitForURL((url) => url.pathname === `/h/${roomId}` && url.searchParams.get('panel') === 'settings', { timeout: 15000 });
  await page.getByTestId('room-settings-form').waitFor({ timeout: 20000 });
  await page.getByTestId('room-settings-type-CHANNEL').waitFor({ timeout: 15000 });
  // Closing clears the route's panel.
  await page.getByTestId('room-settings-close').click();
  await page.waitForURL((url) => !url.searchParams.get('panel'), { timeout: 10000 });
  await page.getByTestId('room-settings-form').waitFor({ state: 'detached' });
});

test('on a phone the panel is a sheet, in the dark too', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('phone-check'), 'WORKSPACE_MEMBERSHIP');
  const page = await openSettings(ctx, ALEX.email, roomId, { width: 390, dark: true });
  await page.getByRole('dialog').getByTestId('room-settings-form').waitFor({ timeout: 15000 });
  await page.getByTestId('room-settings-visibility').waitFor({ timeout: 15000 });
  await shot(page, 'room-settings-phone-dark');
});

test('choosing a default agent sends the model; following the default again sends null', async (ctx) => {
  const alex = await apiAs(ctx.baseUrl, ALEX.email);
  const roomId = await teamChannel(alex, unique('model-pick'), 'SUBSCRIBERS_ONLY');
  const page = await openSettings(ctx, ALEX.email, roomId);
  const choose = async (label: RegExp) => {
    await page.getByTestId('room-settings-agent-picker').click();
    await page.getByRole('menuitem', { name: label }).click();
  };
  await choose(/^GPT-6 Luna/);
  await page.getByTestId('room-settings-save').click();
  await toast(page, 'Settings saved');
  const first = await settingsRequests(ctx.baseUrl, roomId);
  assertEqual(first.length, 1, 'one request');
  const model = first[0].body.model;
  assert(typeof model === 'string' && model.includes('luna'), `the chosen model, got ${JSON.stringify(model)}`);
  const meta = (await alex('GET', `/channels/${roomId}/meta`)).body.meta;
  assertEqual(meta.channel_settings.agent_settings.default_agent, model, 'the stored default');

  await page.getByText('GPT-6 Luna', { exact: true }).first().waitFor();
  await choose(/^Team default/);
  await page.getByTestId('room-settings-save').click();
  await waitFor(() => settingsRequests(ctx.baseUrl, roomId), (list) => list.length === 2, 15000, 'the second save');
  assertEqual((await settingsRequests(ctx.baseUrl, roomId))[1].body, { model: null }, 'following the default again');
});
