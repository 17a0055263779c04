import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, apiAs, postJson } from './chat-room-page';
import { assert, assertEqual, test } from './harness';

// Source evidence read through a destination room by a member who is not in the source: the memory with its
// citations, the messages page by page, a download that carries the token to the API only, and the refusal for
// someone outside the destination.

interface Rooms {
  source: string;
  destination: string;
  messageIds: string[];
  fileName: string;
  fileText: string;
}

async function linkedRooms(baseUrl: string, tag: string, owner: string, reader: string): Promise<Rooms> {
  await accessToken(baseUrl, owner);
  await accessToken(baseUrl, reader);
  const seed = async (room: string, count: number, members: string[]) => (await (await postJson(baseUrl, '/__local/chat/seed', { room, count, members })).json()) as { room_id: string; message_ids: string[] };
  const source = await seed(`ev-src-${tag}`, 25, [owner]);
  const destination = await seed(`ev-dst-${tag}`, 1, [owner, reader]);
  const linked = await (await apiAs(baseUrl, owner))('PUT', `/channels/${destination.room_id}/context/links/${source.room_id}`);
  assertEqual(linked.status, 200, 'the link');
  // The oldest message carries a file, so it is reached through "Older messages".
  const fileName = `notes-${tag}.md`;
  const fileText = `# Notes ${tag}\n\nThe onboarding flow keeps 4 screens.`;
  const attached = await postJson(baseUrl, '/__local/context/attach', { room_id: source.room_id, message_id: source.message_ids[0], file_name: fileName, content_type: 'text/markdown', text: fileText });
  assertEqual(attached.status, 200, 'the attachment');
  return { source: source.room_id, destination: destination.room_id, messageIds: source.message_ids, fileName, fileText };
}

test('a destination member reads a source: memory, a cited message, older messages and a download with the token to the API only', async ({ baseUrl, newPage }) => {
  const tag = randomBytes(4).toString('hex');
  const reader = `evidence-reader-${tag}@example.com`;
  const rooms = await linkedRooms(baseUrl, tag, `evidence-owner-${tag}@example.com`, reader);
  const newest = rooms.messageIds[rooms.messageIds.length - 1];
  const oldest = rooms.messageIds[0];

  // Anything that answers here would have been handed the token by a followed redirect.
  const elsewhere: string[] = [];
  const trap = createServer((req, res) => {
    elsewhere.push(`${req.url} ${req.headers.authorization ?? ''}`);
    res.end('no');
  });
  await new Promise<void>((resolve) => trap.listen(0, '127.0.0.1', resolve));
  const trapUrl = `http://127.0.0.1:${(trap.address() as AddressInfo).port}/stolen`;

  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 900 });
    const withToken: string[] = [];
    page.on('request', (request) => {
      if (request.headers().authorization) withToken.push(request.url());
    });
    await signInThroughLogin(page, baseUrl, reader);
    await page.goto(`${baseUrl}/evidence/${rooms.destination}/${rooms.source}`);
    await page.getByText('Read-only evidence available through the destination room. Access is checked every time you open it.').waitFor({ timeout: 30000 });

    // The memory, and a citation in it switching to the message it cites.
    const memory = page.getByTestId('evidence-document');
    await memory.getByText(`ev-src-${tag}`, { exact: true }).waitFor({ timeout: 30000 });
    await memory.getByRole('link', { name: 'message' }).first().click();
    await page.getByTestId(`evidence-message-${newest}`).waitFor({ timeout: 30000 });
    assertEqual(new URL(page.url()).searchParams.get('ref'), `m:${newest}`, 'the ref of the cited message');

    await page.getByRole('button', { name: 'Source memory' }).click();
    await memory.waitFor({ timeout: 30000 });
    await page.getByRole('button', { name: 'Source messages' }).click();
    await page.getByTestId(`evidence-message-${newest}`).getByText('Message 25', { exact: true }).waitFor({ timeout: 30000 });
    assertEqual(new URL(page.url()).searchParams.get('ref'), 'messages', 'the ref of the messages');
    assertEqual(await page.getByTestId(`evidence-message-${oldest}`).count(), 0, 'the oldest message before "Older messages"');

    await page.getByRole('button', { name: 'Older messages' }).click();
    const oldestCard = page.getByTestId(`evidence-message-${oldest}`);
    await oldestCard.getByText('Message 1', { exact: true }).waitFor({ timeout: 30000 });
    await page.getByRole('button', { name: 'Older messages' }).waitFor({ state: 'detached', timeout: 30000 });
    assertEqual(await page.locator('[data-testid^="evidence-message-"]').count(), 25, 'every message once');

    const download = page.getByRole('button', { name: `Download ${rooms.fileName}` });
    const [saved] = await Promise.all([page.waitForEvent('download', { timeout: 30000 }), download.click()]);
    assertEqual(saved.suggestedFilename(), rooms.fileName, 'the saved name');
    assertEqual(await readFile((await saved.path())!, 'utf8'), rooms.fileText, 'the saved bytes');
    const fileUrl = `${baseUrl}/api/v1/channels/${rooms.destination}/context/sources/${rooms.source}/files/${encodeURIComponent(`files/${rooms.fileName}`)}`;
    assert(withToken.includes(fileUrl), `the file was asked for with the token (asked: ${withToken.join(', ')})`);
    assert(withToken.every((url) => url.startsWith(`${baseUrl}/api/`)), `the token went to the API only: ${withToken.join(', ')}`);

    // A file answer that redirects elsewhere is not followed: nothing reaches the other origin.
    await page.route(fileUrl, (route) => route.fulfill({ status: 302, headers: { Location: trapUrl } }));
    await download.click();
    await page.getByText('Download failed').first().waitFor({ timeout: 30000 });
    assertEqual(elsewhere, [], 'requests that reached the other origin');
  } finally {
    await page.close();
    await new Promise((resolve) => trap.close(resolve));
  }
});

test('someone outside the destination room gets the refusal', async ({ baseUrl, newPage }) => {
  const tag = randomBytes(4).toString('hex');
  const rooms = await linkedRooms(baseUrl, tag, `evidence-owner-${tag}@example.com`, `evidence-reader-${tag}@example.com`);
  const outsider = `evidence-outsider-${tag}@example.com`;
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 390, height: 844 });
    await signInThroughLogin(page, baseUrl, outsider);
    await page.goto(`${baseUrl}/evidence/${rooms.destination}/${rooms.source}?ref=messages`);
    await page.getByText('You can’t open this evidence').waitFor({ timeout: 30000 });
    await page.getByText('Only members of the destination room can read its sources, and only while the source is linked to it.').waitFor({ timeout: 30000 });
    assertEqual(await page.getByText('Message 25', { exact: true }).count(), 0, 'source messages shown to an outsider');
    assertEqual(await page.getByRole('button', { name: 'Source messages' }).count(), 0, 'refs offered to an outsider');
  } finally {
    await page.close();
  }
});

test('an active linked source in the room settings opens its evidence beside the app', async ({ baseUrl, newPage, context }) => {
  const tag = randomBytes(4).toString('hex');
  const owner = `evidence-owner-${tag}@example.com`;
  const rooms = await linkedRooms(baseUrl, tag, owner, `evidence-reader-${tag}@example.com`);
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1440, height: 900 });
    await signInThroughLogin(page, baseUrl, owner);
    await page.goto(`${baseUrl}/h/${rooms.destination}?tab=home`);
    await page.getByTestId('room-title').waitFor({ timeout: 30000 });
    await page.getByTestId('room-more-options').click();
    await page.getByRole('menuitem', { name: 'Manage settings' }).click();
    const view = page.getByTestId(`room-settings-evidence-${rooms.source}`);
    await view.scrollIntoViewIfNeeded({ timeout: 30000 });
    const [opened] = await Promise.all([context.waitForEvent('page', { timeout: 30000 }), view.click()]);
    await opened.getByTestId('evidence-document').getByText(`ev-src-${tag}`, { exact: true }).waitFor({ timeout: 30000 });
    assertEqual(new URL(opened.url()).pathname, `/evidence/${rooms.destination}/${rooms.source}`, 'the evidence page');
    await opened.close();
  } finally {
    await page.close();
  }
});
