import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, test } from './harness';

// The gateway and the notification stream in a signed-in page against the local service.

const SCRIPT_PATH = '/__e2e/realtime.js';
let script: Promise<string> | undefined;

// The document comes from the service itself (a loopback page may open sockets to loopback); the script is ours.
export async function openRealtimePage(page: Page, baseUrl: string, search = ''): Promise<void> {
  script ??= bundleForBrowser(path.join(__dirname, 'pages', 'realtime.tsx'));
  const body = await script;
  await page.route(
    (url) => url.pathname === SCRIPT_PATH,
    (route) => route.fulfill({ contentType: 'text/javascript', body }),
  );
  await page.goto(`${baseUrl}/__local/realtime/page${search}`);
  await page.locator('#gateway-status', { hasText: 'connected' }).waitFor({ timeout: 10000 });
}

interface GatewayState {
  sockets: { id: number; subscriptions: string[] }[];
  connections_total: number;
  tickets_issued: number;
  commands: { name: string; args: { seq?: number } }[];
}

interface StreamState {
  streams: number;
  connections_total: number;
  tickets_issued: number;
}

export const gateway = async (baseUrl: string): Promise<GatewayState> => (await fetch(`${baseUrl}/__local/realtime`)).json();
const notifications = async (baseUrl: string): Promise<StreamState> => (await fetch(`${baseUrl}/__local/notifications`)).json();
export const control = (baseUrl: string, route: string, body: unknown = {}) =>
  fetch(`${baseUrl}${route}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

export async function waitFor<T>(read: () => Promise<T>, done: (value: T) => boolean, timeoutMs: number, what: string): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let value = await read();
  while (!done(value)) {
    if (Date.now() > deadline) throw new Error(`${what}: not reached within ${timeoutMs} ms, last ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 50));
    value = await read();
  }
  return value;
}

test('a signed-in page holds exactly one gateway socket and one notification stream', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.locator('#stream-status', { hasText: /^connected$/ }).waitFor({ timeout: 10000 });
  await page.waitForTimeout(1500);
  const ws = await gateway(baseUrl);
  const sse = await notifications(baseUrl);
  assert(ws.sockets.length === 1 && ws.connections_total === 1, `one gateway socket, saw ${JSON.stringify(ws)}`);
  assert(sse.streams === 1 && sse.connections_total === 1, `one stream, saw ${JSON.stringify(sse)}`);
});

test('a dropped gateway socket is replaced with a new ticket within about 2 seconds', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.evaluate(() => window.__realtime.subscribe('channel:general::chat'));
  const before = await gateway(baseUrl);
  const started = Date.now();
  await control(baseUrl, '/__local/realtime/drop');
  const after = await waitFor(() => gateway(baseUrl), (s) => s.sockets.length === 1 && s.connections_total === before.connections_total + 1, 2500, 'gateway reconnect');
  assert(after.tickets_issued === before.tickets_issued + 1, `one new ticket, saw ${before.tickets_issued} then ${after.tickets_issued}`);
  // The stream is subscribed again on the new socket.
  await waitFor(() => gateway(baseUrl), (s) => s.sockets[0]?.subscriptions.includes('channel:general::chat'), 1000, 'resubscribe');
  console.log(`      gateway back after ${Date.now() - started} ms`);
});

test('a dropped notification stream is reopened with a new ticket within about 2 seconds', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.locator('#stream-status', { hasText: /^connected$/ }).waitFor({ timeout: 10000 });
  const before = await notifications(baseUrl);
  const started = Date.now();
  await control(baseUrl, '/__local/notifications/drop');
  const after = await waitFor(() => notifications(baseUrl), (s) => s.streams === 1 && s.connections_total === before.connections_total + 1, 2500, 'stream reconnect');
  assert(after.tickets_issued === before.tickets_issued + 1, `one new ticket, saw ${before.tickets_issued} then ${after.tickets_issued}`);
  console.log(`      stream back after ${Date.now() - started} ms`);
});

test('a service that stops answering pings makes the wide-screen pop-up show "Slow connection."', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await control(baseUrl, '/__local/realtime/pings', { answer: false });
  // A request that hangs past the slow-request limit makes connectivity probe the socket; its ping goes unanswered.
  await page.route('**/api/v1/client-version', async (route) => {
    await new Promise((r) => setTimeout(r, 14000));
    await route.continue().catch(() => {});
  });
  page.evaluate(() => window.__realtime.fetchSlow().catch(() => undefined)).catch(() => undefined);
  await page.getByText('Slow connection.').waitFor({ timeout: 20000 });
  await page.getByText('Showing saved content. You can make changes when the connection improves.').waitFor({ timeout: 1000 });
});
