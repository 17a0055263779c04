import path from 'node:path';

import type { Browser, Page } from 'playwright-core';

import { SEEDED_PEOPLE, seededRoomId } from '../../local-service/src/chat/seed';

import { signInThroughLogin } from './accounts-signin';
import { accessToken } from './chat-room-page';
import { assert, assertEqual, test } from './harness';

// Sharing and the profile card inside the app: "Manage sharing" in a channel's header shares it with a colleague
// who then opens it, leaving from the dialog, and "Direct message" on a profile card.

const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;
const SHOTS = process.env.SHARE_DIALOG_SHOTS;

async function api(baseUrl: string, email: string, method: string, route: string, body?: unknown) {
  const reply = await fetch(`${baseUrl}/api/v1${route}`, {
    method,
    headers: { Authorization: `Bearer ${await accessToken(baseUrl, email)}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  return { status: reply.status, body: text ? JSON.parse(text) : null };
}

async function channelOf(baseUrl: string, owner: string, name: string, members: string[] = []): Promise<string> {
  const created = await api(baseUrl, owner, 'POST', '/channels', { message: '', name, is_thread: false, visibility: 'MEMBERS_ONLY', membership_policy: 'SUBSCRIBERS_ONLY' });
  assertEqual(created.status, 200, `creating ${name}`);
  if (members.length) await api(baseUrl, owner, 'POST', `/channels/${created.body.id}/members/batch`, { members: members.map((user_id) => ({ user_id, role: 'MEMBER' })) });
  return created.body.id as string;
}

async function openRoom(page: Page, baseUrl: string, email: string, roomId: string, tab = 'channels') {
  await signInThroughLogin(page, baseUrl, email);
  await page.goto(`${baseUrl}/h/${roomId}?tab=${tab}`);
  await page.getByTestId('room-title').waitFor({ timeout: 20000 });
}

async function shots(browser: Browser, baseUrl: string, roomId: string) {
  for (const [width, dark, name] of [
    [1280, false, 'wide-light'],
    [1280, true, 'wide-dark'],
    [640, false, 'phone-light'],
    [640, true, 'phone-dark'],
  ] as const) {
    const context = await browser.newContext({ viewport: { width, height: 800 }, colorScheme: dark ? 'dark' : 'light' });
    const page = await context.newPage();
    await openRoom(page, baseUrl, ALEX.email, roomId);
    await page.getByTestId('room-manage-sharing').click();
    await page.getByTestId(`share-member-${JONAS.email}`).waitFor();
    await page.getByTestId('share-add-input').fill('dana@fieldwork.example, marco@ruiz-design.example');
    await page.getByTestId('share-pending-dana@fieldwork.example').waitFor();
    await page.screenshot({ path: path.join(SHOTS!, `in-app-share-${name}.png`) });
    await context.close();
  }
}

test('"Manage sharing" in the header shares a channel with a colleague, who then opens it', async ({ baseUrl, newPage, browser }) => {
  const roomId = await channelOf(baseUrl, ALEX.email, `launch-${Date.now() % 100000}`);
  const page = await newPage();
  await openRoom(page, baseUrl, ALEX.email, roomId);
  await page.getByTestId('room-manage-sharing').click();
  await page.getByTestId('share-add-input').fill('jonas');
  await page.getByTestId('share-add-options').getByText(JONAS.name, { exact: true }).click();
  await page.getByTestId('share-save').click();
  await page.getByText('Added 1 member', { exact: true }).first().waitFor({ timeout: 10000 });
  await page.getByTestId(`share-member-${JONAS.email}`).waitFor();

  const colleague = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const other = await colleague.newPage();
    await openRoom(other, baseUrl, JONAS.email, roomId);
    // The title shows once the room's meta has loaded for the colleague.
    await other.getByTestId('room-title').filter({ hasText: /^launch-/ }).waitFor({ timeout: 15000 });
  } finally {
    await colleague.close();
  }
});

test('the share dialog in the app, wide and phone, light and dark (pictures with SHARE_DIALOG_SHOTS)', async ({ baseUrl, browser }) => {
  if (!SHOTS) return;
  const roomId = await channelOf(baseUrl, ALEX.email, `pictures-${Date.now() % 100000}`, [JONAS.userId]);
  await shots(browser, baseUrl, roomId);
});

test('leaving from the dialog closes it, says "Left channel" and leaves the room', async ({ baseUrl, newPage }) => {
  const roomId = await channelOf(baseUrl, PRIYA.email, `retro-${Date.now() % 100000}`, [ALEX.userId]);
  const page = await newPage();
  await openRoom(page, baseUrl, ALEX.email, roomId);
  await page.getByTestId('room-manage-sharing').click();
  await page.getByLabel(`Options for ${ALEX.name}`, { exact: true }).click();
  await page.getByRole('menuitem', { name: 'Leave channel' }).click();
  await page.getByTestId('leave-remove-confirm').click();
  await page.getByText('Left channel', { exact: true }).first().waitFor({ timeout: 10000 });
  await page.waitForURL((url) => url.pathname === '/h', { timeout: 10000 });
  assertEqual(await page.getByTestId('share-dialog').count(), 0, 'share dialogs open');
  const members = (await api(baseUrl, PRIYA.email, 'GET', `/channels/${roomId}/members/search`)).body.members.map((m: { email: string }) => m.email);
  assert(!members.includes(ALEX.email), 'Alex is no longer a member');
});

test('"Direct message" on a profile card closes it and opens the conversation with that person', async ({ baseUrl, newPage }) => {
  const general = seededRoomId('general');
  const page = await newPage();
  await openRoom(page, baseUrl, ALEX.email, general, 'home');
  await page.getByLabel(`View ${PRIYA.name}'s profile`, { exact: true }).first().click();
  const card = page.getByTestId('user-profile-card');
  await card.getByText(PRIYA.email, { exact: true }).waitFor({ timeout: 10000 });
  if (SHOTS) {
    await page.screenshot({ path: path.join(SHOTS, 'profile-card-wide-light.png') });
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.setViewportSize({ width: 640, height: 800 });
    await card.getByTestId('user-profile-dm').waitFor();
    await page.screenshot({ path: path.join(SHOTS, 'profile-card-phone-dark.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
  }
  await card.getByTestId('user-profile-dm').click();
  await page.waitForURL((url) => url.pathname.startsWith('/h/') && url.pathname !== `/h/${general}`, { timeout: 10000 });
  assertEqual(await page.getByTestId('user-profile-card').count(), 0, 'profile cards open');
  await page.waitForFunction((name) => document.querySelector('[data-testid=room-title]')?.textContent === name, PRIYA.name, { timeout: 10000 });
});
