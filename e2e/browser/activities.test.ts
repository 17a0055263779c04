import type { Page } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, newRoom } from './chat-room-page';
import { assert, test } from './harness';

// Activities against the local service: a colleague's mention reaches the page on the notification stream, and the
// unread count (and the notification list, where one is on screen) is fetched again within its refresh bounds.

const [ALEX, PRIYA] = SEEDED_PEOPLE;

const LIST_REFRESH_MAX_MS = 1500;
const COUNT_RECONCILE_MAX_MS = 2000;

interface Seen {
  at: number;
  url: string;
  // the unread count's answer, once it is in
  global?: number;
}

/** Stream events and notification requests as the page meets them, on one clock. */
async function watch(page: Page): Promise<{ requests: Seen[]; arrivals: () => Promise<{ at: number; id: string }[]>; streamOpen: () => Promise<boolean> }> {
  await page.addInitScript(() => {
    const w = window as unknown as { __notificationArrivals: { at: number; id: string }[]; __streamOpened: number; EventSource: typeof EventSource };
    w.__notificationArrivals = [];
    w.__streamOpened = 0;
    const Original = w.EventSource;
    w.EventSource = class extends Original {
      constructor(url: string | URL, init?: EventSourceInit) {
        super(url, init);
        this.addEventListener('system:connected', () => (w.__streamOpened += 1));
        this.addEventListener('notification:new', (event) => {
          const data = JSON.parse((event as MessageEvent<string>).data) as { payload?: { notification?: { id?: string } } };
          w.__notificationArrivals.push({ at: Date.now(), id: data.payload?.notification?.id ?? '' });
        });
      }
    };
  });
  const requests: Seen[] = [];
  const byRequest = new Map<unknown, Seen>();
  page.on('request', (request) => {
    if (request.method() !== 'GET' || !/\/api\/v1\/notifications(\/unread_count)?(\?|$)/.test(request.url())) return;
    const seen: Seen = { at: Date.now(), url: request.url() };
    requests.push(seen);
    byRequest.set(request, seen);
  });
  page.on('response', (response) => {
    const seen = byRequest.get(response.request());
    if (!seen || !isCount(seen) || !response.ok()) return;
    response.json().then(
      (body: { unread_count_global?: number }) => (seen.global = body.unread_count_global),
      () => undefined,
    );
  });
  return {
    requests,
    arrivals: () => page.evaluate(() => (window as unknown as { __notificationArrivals: { at: number; id: string }[] }).__notificationArrivals),
    // This document's own stream has said "connected".
    streamOpen: () => page.evaluate(() => (window as unknown as { __streamOpened?: number }).__streamOpened! > 0),
  };
}

const isCount = (r: Seen) => r.url.includes('/unread_count');
const isList = (r: Seen) => !r.url.includes('/unread_count');

/** Until `read` gives something other than undefined or false. */
async function until<T>(read: () => T | undefined | false | Promise<T | undefined | false>, what: string, timeoutMs: number): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

test("a colleague's mention raises notification:new; the unread count is fetched within 2000 ms and the list within 1500 ms", async ({ baseUrl, newPage }) => {
  const roomId = await newRoom(baseUrl, `activities-${Date.now()}`);
  const priya = await openGateway(baseUrl, await accessToken(baseUrl, PRIYA.email));
  try {
    const page = await newPage();
    const seen = await watch(page);
    // The home list shows the unread count.
    await signInThroughLogin(page, baseUrl, ALEX.email);
    // The page is settled once the stream is open and the count has been fetched once.
    await until(() => seen.requests.some(isCount) || undefined, 'the first unread count', 20000);
    await until(async () => (await seen.streamOpen()) || undefined, 'the stream', 20000);
    // Give the first loads time to finish so that the refetch is told apart from them.
    await page.waitForLoadState('networkidle');
    const before = await until(() => seen.requests.filter(isCount).at(-1)?.global, 'the first unread count answer', 10000);

    const key = chatStreamKey(roomId);
    priya.send('subscribe', { stream_key: key });
    let sends = 0;
    const mention = async () => {
      sends += 1;
      const id = `activities-${sends}`;
      const known = (await seen.arrivals()).length;
      priya.command(key, 'send_message', { message: `{@}[${ALEX.name}](mention://${ALEX.userId}) numbers #${sends}`, original_message_id: id, send_request_id: id, thread_root_id: null });
      return until(async () => (await seen.arrivals())[known], 'notification:new in the page', 10000);
    };

    const arrival = await mention();
    assert(arrival.id, 'the event carries the notification');

    const count = await until(() => seen.requests.find((r) => isCount(r) && r.at >= arrival.at), 'the unread count fetched again', COUNT_RECONCILE_MAX_MS + 3000);
    assert(count.at - arrival.at <= COUNT_RECONCILE_MAX_MS, `the unread count was fetched ${count.at - arrival.at} ms after the event`);
    // What was fetched holds the mention.
    const global = await until(() => count.global, 'the unread count answer', 10000);
    assert(global === before + 1, `the unread count went from ${before} to ${global}`);
    const listed = (await (await fetch(`${baseUrl}/__local/notifications/list?email=${encodeURIComponent(ALEX.email)}`)).json()) as { notifications: { id: string }[] };
    assert(listed.notifications.some((n) => n.id === arrival.id), 'the notification is in the list');

    // The activities list, where the build has one on /n, refetches within its bound too.
    await page.goto(`${baseUrl}/n`);
    const listShown = await until(() => seen.requests.some((r) => isList(r) && r.at > count.at) || undefined, 'the activities list', 10000).catch(() => false);
    if (listShown) {
      await until(async () => (await seen.streamOpen()) || undefined, "the reloaded page's stream", 20000);
      await page.waitForLoadState('networkidle');
      const next = await mention();
      const list = await until(() => seen.requests.find((r) => isList(r) && r.at >= next.at), 'the list fetched again', LIST_REFRESH_MAX_MS + 3000);
      assert(list.at - next.at <= LIST_REFRESH_MAX_MS, `the list was fetched ${list.at - next.at} ms after the event`);
    }
  } finally {
    await priya.close();
  }
});
