// Benchmark: 10,000 gateway events pushed to one subscribed stream and handled by the realtime client in a page
// of headless Chromium, against a bare WebSocket in the same page that only parses the same events.
import { chromium, type Page } from 'playwright-core';

import { control, gateway, openRealtimePage, waitFor } from '../../e2e/browser/realtime-page';
import { startLocalService } from '../../local-service/src/server';

const EVENTS = Number(process.env.EVENTS ?? 10000);
const LONG_TASK_LIMIT_MS = 50;
const CLIENT_STREAM = 'channel:general::chat';
const PEER_STREAM = 'channel:random::chat';
const DATA = { type: 'new_message', message: { id: '0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b', content: [{ type: 'text', text: 'Hello there, this is a streamed line of text.' }], user_id: 'u1', created_at: '2026-12-21T12:00:00Z' } };

interface Run {
  events: number;
  ms: number;
  longestGapMs: number;
  longestHandlerMs: number;
  meanHandlerMs: number;
}

declare global {
  interface Window {
    __bench?: { gap: number; running: boolean };
    __peer?: { events: number; first: number; last: number };
    __taskTiming?: { longest: number; total: number; count: number };
  }
}

// For reference: the longest wait between turns of a message-channel loop while events arrive, which also counts
// socket tasks the browser runs back to back.
// Headless Chromium reports no long-task entries, so every socket message task is timed where it is handled:
// each onmessage handler runs inside a wrapper that keeps the longest run. Written as text: the runner's
// transform would add helpers the page does not have.
const TIMING_SCRIPT = `(() => {
  const proto = WebSocket.prototype;
  const desc = Object.getOwnPropertyDescriptor(proto, 'onmessage');
  window.__taskTiming = { longest: 0, total: 0, count: 0 };
  Object.defineProperty(proto, 'onmessage', {
    configurable: true,
    get() { return desc.get.call(this); },
    set(fn) {
      if (typeof fn !== 'function') return desc.set.call(this, fn);
      const timed = function (event) {
        const started = performance.now();
        try { return fn.call(this, event); } finally {
          const took = performance.now() - started;
          const t = window.__taskTiming;
          t.count += 1; t.total += took; if (took > t.longest) t.longest = took;
        }
      };
      desc.set.call(this, timed);
    },
  });
})()`;

// Written as text: the test runner's transform would add helpers the page does not have.
const WATCH_SCRIPT = `(() => {
  const channel = new MessageChannel();
  let last = performance.now();
  const state = { gap: 0, running: true };
  channel.port1.onmessage = () => {
    const now = performance.now();
    state.gap = Math.max(state.gap, now - last);
    last = now;
    if (state.running) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
  window.__bench = state;
  if (window.__taskTiming) window.__taskTiming = { longest: 0, total: 0, count: 0 };
})()`;

function startWatch(page: Page) {
  return page.evaluate(WATCH_SCRIPT);
}

const stopWatch = (page: Page) =>
  page.evaluate(() => {
    window.__bench!.running = false;
    const timing = window.__taskTiming ?? { longest: 0, total: 0, count: 0 };
    return { gap: window.__bench!.gap, longest: timing.longest, mean: timing.total / Math.max(timing.count, 1) };
  });

async function clientRun(page: Page, baseUrl: string): Promise<Run> {
  await page.evaluate(() => {
    window.__realtime.events = 0;
  });
  await startWatch(page);
  await control(baseUrl, '/__local/realtime/event', { stream_key: CLIENT_STREAM, data: DATA, count: EVENTS });
  await page.waitForFunction((n) => window.__realtime.events >= n, EVENTS, { timeout: 60000, polling: 50 });
  const watch = await stopWatch(page);
  const { first, last } = await page.evaluate(() => ({ first: window.__realtime.firstEventAt, last: window.__realtime.lastEventAt }));
  return { events: EVENTS, ms: last - first, longestGapMs: watch.gap, longestHandlerMs: watch.longest, meanHandlerMs: watch.mean };
}

async function peerRun(page: Page, baseUrl: string): Promise<Run> {
  await page.evaluate(async (key) => {
    const { ticket } = await (await fetch('/api/v1/workspaces/ws-demo/realtime/ticket')).json();
    const ws = new WebSocket(`${location.origin.replace('http', 'ws')}/ws/v1/gateway/?ticket=${encodeURIComponent(ticket)}`);
    const peer = { events: 0, first: 0, last: 0 };
    window.__peer = peer;
    ws.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.type !== 'event') return;
      const now = performance.now();
      if (peer.events === 0) peer.first = now;
      peer.events += 1;
      peer.last = now;
    };
    await new Promise((resolve) => (ws.onopen = resolve));
    ws.send(JSON.stringify({ v: 1, type: 'subscribe', payload: { stream_key: key } }));
  }, PEER_STREAM);
  await waitFor(() => gateway(baseUrl), (s) => s.sockets.some((x) => x.subscriptions.includes(PEER_STREAM)), 5000, 'peer subscribed');
  await startWatch(page);
  await control(baseUrl, '/__local/realtime/event', { stream_key: PEER_STREAM, data: DATA, count: EVENTS });
  await page.waitForFunction((n) => (window.__peer?.events ?? 0) >= n, EVENTS, { timeout: 60000, polling: 50 });
  const watch = await stopWatch(page);
  const { first, last } = await page.evaluate(() => window.__peer!);
  return { events: EVENTS, ms: last - first, longestGapMs: watch.gap, longestHandlerMs: watch.longest, meanHandlerMs: watch.mean };
}

async function main(): Promise<void> {
  const service = await startLocalService({ port: 0, quiet: true });
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    await page.addInitScript(TIMING_SCRIPT);
    await openRealtimePage(page, service.url);
    await page.evaluate((key) => window.__realtime.subscribe(key), CLIENT_STREAM);
    await waitFor(() => gateway(service.url), (s) => s.sockets.some((x) => x.subscriptions.includes(CLIENT_STREAM)), 5000, 'client subscribed');

    const client = await clientRun(page, service.url);
    const peer = await peerRun(page, service.url);
    const rate = (r: Run) => (r.events / Math.max(r.ms, 1)) * 1000;
    const ratio = client.ms / Math.max(peer.ms, 1);
    console.log(`realtime: ${EVENTS} events on one stream`);
    console.log(`realtime: client ${client.ms.toFixed(0)} ms (${rate(client).toFixed(0)} events/s), longest message task ${client.longestHandlerMs.toFixed(2)} ms (mean ${client.meanHandlerMs.toFixed(3)} ms), longest wait between event-loop turns ${client.longestGapMs.toFixed(1)} ms`);
    console.log(`realtime: bare socket ${peer.ms.toFixed(0)} ms (${rate(peer).toFixed(0)} events/s), longest message task ${peer.longestHandlerMs.toFixed(2)} ms (mean ${peer.meanHandlerMs.toFixed(3)} ms), longest wait between event-loop turns ${peer.longestGapMs.toFixed(1)} ms`);
    const met = client.longestHandlerMs <= LONG_TASK_LIMIT_MS;
    console.log(`realtime: time ratio client / bare socket ${ratio.toFixed(2)}; no task over ${LONG_TASK_LIMIT_MS} ms: ${met ? 'met' : 'NOT met'}`);
    if (!met) process.exitCode = 1;
  } finally {
    await browser.close();
    await service.close();
  }
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
