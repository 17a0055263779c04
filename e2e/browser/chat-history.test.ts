import { createHash, randomBytes } from 'node:crypto';
import path from 'node:path';

import type { BrowserContext, Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test } from './harness';

// A room's history through useChatMessages against the local service: pages of 50 newest first, previous pages
// back to the room's start, a page around a message, and a reload served from the saved cache.

const PAGE_PATH = '/__e2e/chat-history';
const EMAIL = 'alex@northwind.studio';
let script: Promise<string> | undefined;

/** An access token for EMAIL through the service's authorize page and code exchange. */
async function accessToken(baseUrl: string): Promise<string> {
  const verifier = randomBytes(32).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  const clientId = 'client_e2e';
  const redirectUri = 'http://127.0.0.1/callback';
  const form = new URLSearchParams({ email: EMAIL, client_id: clientId, redirect_uri: redirectUri, code_challenge: challenge, state: 's' });
  const authorize = await fetch(`${baseUrl}/user_management/authorize`, { method: 'POST', body: form, redirect: 'manual' });
  const code = new URL(authorize.headers.get('location') ?? '').searchParams.get('code');
  assert(code, `the authorize page gave a code (status ${authorize.status})`);
  const reply = await fetch(`${baseUrl}/user_management/authenticate`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ grant_type: 'authorization_code', client_id: clientId, code, code_verifier: verifier }),
  });
  const { access_token: token } = (await reply.json()) as { access_token?: string };
  assert(token, 'the code exchange gave an access token');
  return token;
}

async function seedRoom(baseUrl: string, count: number): Promise<{ roomId: string; ids: string[] }> {
  const reply = await fetch(`${baseUrl}/__local/chat/seed`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ count, room: `history-${count}` }),
  });
  const body = (await reply.json()) as { room_id: string; message_ids: string[] };
  assertEqual(body.message_ids.length, count, 'seeded messages');
  return { roomId: body.room_id, ids: body.message_ids };
}

interface Probe {
  page: Page;
  historyRequests: string[];
}

async function openHistory(context: BrowserContext, baseUrl: string, token: string, search: string): Promise<Probe> {
  // lib/chat also holds the controller, whose router hooks need a navigator the page does not have.
  script ??= bundleForBrowser(path.join(__dirname, 'pages', 'chat-history.tsx'), { 'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts') });
  const body = await script;
  const page = await context.newPage();
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};window.__chatToken=${JSON.stringify(token)};</script>` +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body } : { contentType: 'text/html', body: html });
  });
  const historyRequests: string[] = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname.endsWith('/history')) historyRequests.push(request.url());
  });
  await page.goto(`${baseUrl}${PAGE_PATH}?${search}`);
  return { page, historyRequests };
}

async function settled(page: Page, count: number): Promise<string[]> {
  await page.locator('#state', { hasText: 'idle' }).waitFor({ timeout: 15000 });
  await page.waitForFunction((n) => JSON.parse(document.querySelector('#ids')?.textContent || '[]').length === n, count, { timeout: 15000 });
  return JSON.parse((await page.locator('#ids').textContent()) ?? '[]') as string[];
}

const text = async (page: Page, id: string) => (await page.locator(id).textContent()) ?? '';

function savedHistoryPages(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const open = indexedDB.open('corvessa-query-cache');
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('kv')) return resolve(0);
          const req = db.transaction('kv', 'readonly').objectStore('kv').get('corvessa-rq-cache');
          req.onsuccess = () => resolve(typeof req.result === 'string' ? req.result.split('"rawMessagesV2"').length - 1 : 0);
          req.onerror = () => resolve(0);
        };
        open.onerror = () => resolve(0);
      }),
  );
}

test('a room of 120 messages: newest page, previous pages to the start, and a reload from the saved cache', async ({ baseUrl, context }) => {
  const token = await accessToken(baseUrl);
  const { roomId, ids } = await seedRoom(baseUrl, 120);
  const { page, historyRequests } = await openHistory(context, baseUrl, token, `room=${roomId}`);

  const first = await settled(page, 50);
  assertEqual(first, ids.slice(-50), 'the first page holds the 50 newest ids, ascending');
  assertEqual(await text(page, '#previous'), 'true', 'an older page is offered');
  assert(historyRequests[0].includes('direction=before') && !historyRequests[0].includes('anchor_message_id'), `the first request asks for the newest page: ${historyRequests[0]}`);

  await page.evaluate(() => window.__chat.fetchPreviousPage());
  await settled(page, 100);
  await page.evaluate(() => window.__chat.fetchPreviousPage());
  const all = await settled(page, 120);
  assertEqual(new Set(all).size, 120, 'unique ids after two previous pages');
  assertEqual(all, ids, 'the whole room in order');
  assertEqual(await text(page, '#previous'), 'false', 'no page before the room’s start');
  assertEqual(await text(page, '#stored'), '120', 'every message is in the store');
  assertEqual(historyRequests.length, 3, 'one request per page');

  // The persister writes within about a second; the three raw pages are saved with the id pages.
  const deadline = Date.now() + 5000;
  while ((await savedHistoryPages(page)) < 3 && Date.now() < deadline) await page.waitForTimeout(100);
  assert((await savedHistoryPages(page)) >= 3, 'the raw history pages were saved');

  const before = historyRequests.length;
  await page.reload();
  const restored = await settled(page, 120);
  assertEqual(restored, ids, 'the reload shows the saved pages');
  await page.locator('#stored', { hasText: '120' }).waitFor({ timeout: 5000 });
  await page.waitForTimeout(300);
  assertEqual(historyRequests.length - before, 0, 'no history request after the reload');
});

test('direction "around" a message includes it and pages both ways', async ({ baseUrl, context }) => {
  const token = await accessToken(baseUrl);
  const { roomId, ids } = await seedRoom(baseUrl, 120);
  const anchor = ids[59];
  const { page, historyRequests } = await openHistory(context, baseUrl, token, `room=${roomId}&anchor=${anchor}`);

  await page.locator('#state', { hasText: 'idle' }).waitFor({ timeout: 15000 });
  const around = JSON.parse(await text(page, '#ids')) as string[];
  assert(historyRequests[0].includes('direction=around') && historyRequests[0].includes(`anchor_message_id=${anchor}`), `the first request is around the message: ${historyRequests[0]}`);
  assert(around.includes(anchor), 'the page holds message 60');
  assertEqual(around, ids.slice(ids.indexOf(around[0]), ids.indexOf(around[0]) + around.length), 'a contiguous ascending run');
  assertEqual([await text(page, '#previous'), await text(page, '#next')], ['true', 'true'], 'pages both ways');

  await page.evaluate(() => window.__chat.fetchPreviousPage());
  await page.evaluate(() => window.__chat.fetchNextPage());
  await page.locator('#state', { hasText: 'idle' }).waitFor({ timeout: 15000 });
  const widened = JSON.parse(await text(page, '#ids')) as string[];
  assert(widened.length > around.length, `both loads added messages (${around.length} -> ${widened.length})`);
  assert(ids.indexOf(widened[0]) < ids.indexOf(around[0]), 'older messages came before');
  assert(ids.indexOf(widened[widened.length - 1]) > ids.indexOf(around[around.length - 1]), 'newer messages came after');
  assertEqual(widened, ids.slice(ids.indexOf(widened[0]), ids.indexOf(widened[0]) + widened.length), 'still contiguous and ascending');
  assert(historyRequests.slice(1).some((u) => u.includes('direction=before')) && historyRequests.slice(1).some((u) => u.includes('direction=after')), 'one load each way');
});
