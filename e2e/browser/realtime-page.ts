import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';

// The signed-in realtime test page and the local service's realtime control surface, shared by the browser tests
// and the benchmark.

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

export interface GatewayState {
  sockets: { id: number; subscriptions: string[] }[];
  connections_total: number;
  tickets_issued: number;
  commands: { name: string; args: { seq?: number } }[];
  drops: { socket_id: number; at: number }[];
}

export interface StreamState {
  streams: number;
  connections_total: number;
  tickets_issued: number;
}

export const gateway = async (baseUrl: string): Promise<GatewayState> => (await fetch(`${baseUrl}/__local/realtime`)).json();
export const notifications = async (baseUrl: string): Promise<StreamState> => (await fetch(`${baseUrl}/__local/notifications`)).json();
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

/**
 * Drops the service's gateway socket `count` times, each at a random moment of its life: from the instant the service
 * has it to `withinMs` later. Resolves to the number of sockets dropped.
 */
export async function dropSocketsAtRandom(baseUrl: string, count: number, withinMs: number): Promise<number> {
  let drops = 0;
  while (drops < count) {
    await waitFor(() => gateway(baseUrl), (s) => s.sockets.length > 0, 10000, 'a socket to drop');
    await new Promise((r) => setTimeout(r, Math.random() * withinMs));
    const { dropped } = (await (await control(baseUrl, '/__local/realtime/drop')).json()) as { dropped: number };
    drops += dropped;
  }
  return drops;
}
