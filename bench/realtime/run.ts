// Benchmark: 10,000 gateway events pushed to one subscribed stream and handled by the realtime client in a page
// of headless Chromium, against a bare WebSocket in the same page that only parses the same events.
//
// The main thread's longest task is measured twice: by the page's Long Tasks API (checked first with a task of
// known length, so that "no entry" means no task over 50 ms) and by a Chromium trace of a second pass, which
// also shows what fills the longest wait between two turns of a posted-message loop.
import type { CDPSession, Page } from 'playwright-core';

import { launchChromium } from '../../e2e/browser/chromium';
import { control, gateway, openRealtimePage, waitFor } from '../../e2e/browser/realtime-page';
import { startLocalService } from '../../local-service/src/server';

const EVENTS = Number(process.env.EVENTS ?? 10000);
const LONG_TASK_LIMIT_MS = 50;
const CALIBRATION_TASK_MS = 80;
const CLIENT_STREAM = 'channel:general::chat';
const PEER_STREAM = 'channel:random::chat';
const DATA = { type: 'new_message', message: { id: '0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b', content: [{ type: 'text', text: 'Hello there, this is a streamed line of text.' }], user_id: 'u1', created_at: '2026-12-21T12:00:00Z' } };

type Receiver = 'client' | 'peer';

interface Run {
  ms: number;
  longestGapMs: number;
  longestHandlerMs: number;
  meanHandlerMs: number;
  longTasks: number;
  longestLongTaskMs: number;
}

interface TraceSummary {
  tasks: number;
  longestTaskMs: number;
  tasksOverLimit: number;
  // What ran on the main thread during the longest wait between two turns of the posted-message loop.
  gap: { ms: number; tasks: number; longestTaskMs: number; busyMs: number; handlerMs: number } | undefined;
}

declare global {
  interface Window {
    __bench?: { gap: number; running: boolean };
    __peer?: { events: number; first: number; last: number };
    __taskTiming?: { longest: number; total: number; count: number };
    __longTasks?: { count: number; longest: number };
  }
}

// Installed before the page's own scripts. Every socket message handler runs inside a wrapper that keeps the
// longest run, and long-task entries are counted. Written as text: the runner's transform would add helpers the
// page does not have.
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
  window.__longTasks = { count: 0, longest: 0 };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.__longTasks.count += 1;
      window.__longTasks.longest = Math.max(window.__longTasks.longest, entry.duration);
    }
  }).observe({ type: 'longtask' });
})()`;

// The longest wait between turns of a message-channel loop while events arrive.
const WATCH_SCRIPT = `(() => {
  const channel = new MessageChannel();
  let last = performance.now();
  const state = { gap: 0, running: true };
  channel.port1.onmessage = function watchTurn() {
    const now = performance.now();
    state.gap = Math.max(state.gap, now - last);
    last = now;
    if (state.running) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
  window.__bench = state;
  window.__taskTiming = { longest: 0, total: 0, count: 0 };
  window.__longTasks = { count: 0, longest: 0 };
})()`;

const CALIBRATION_SCRIPT = `new Promise((resolve) => {
  window.__longTasks = { count: 0, longest: 0 };
  setTimeout(() => { const t = performance.now(); while (performance.now() - t < ${CALIBRATION_TASK_MS}); }, 0);
  setTimeout(() => resolve(window.__longTasks.longest), 300);
})`;

const pushTo = (receiver: Receiver) => (receiver === 'client' ? CLIENT_STREAM : PEER_STREAM);

async function resetCount(page: Page, receiver: Receiver): Promise<void> {
  if (receiver === 'client') {
    await page.evaluate(() => {
      window.__realtime.events = 0;
    });
  } else {
    await page.evaluate(() => {
      window.__peer = { events: 0, first: 0, last: 0 };
    });
  }
}

async function receivedSpan(page: Page, receiver: Receiver): Promise<number> {
  if (receiver === 'client') {
    await page.waitForFunction((n) => window.__realtime.events >= n, EVENTS, { timeout: 60000, polling: 50 });
    return page.evaluate(() => window.__realtime.lastEventAt - window.__realtime.firstEventAt);
  }
  await page.waitForFunction((n) => (window.__peer?.events ?? 0) >= n, EVENTS, { timeout: 60000, polling: 50 });
  return page.evaluate(() => window.__peer!.last - window.__peer!.first);
}

async function measure(page: Page, baseUrl: string, receiver: Receiver): Promise<Run> {
  await resetCount(page, receiver);
  await page.evaluate(WATCH_SCRIPT);
  await control(baseUrl, '/__local/realtime/event', { stream_key: pushTo(receiver), data: DATA, count: EVENTS });
  const ms = await receivedSpan(page, receiver);
  const seen = await page.evaluate(() => {
    window.__bench!.running = false;
    const timing = window.__taskTiming!;
    return { gap: window.__bench!.gap, longest: timing.longest, mean: timing.total / Math.max(timing.count, 1), long: window.__longTasks! };
  });
  return {
    ms,
    longestGapMs: seen.gap,
    longestHandlerMs: seen.longest,
    meanHandlerMs: seen.mean,
    longTasks: seen.long.count,
    longestLongTaskMs: seen.long.longest,
  };
}

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  args?: { name?: string; data?: { functionName?: string } };
}

async function traced(cdp: CDPSession, run: () => Promise<unknown>): Promise<TraceEvent[]> {
  const events: TraceEvent[] = [];
  const collect = (e: { value: object[] }) => {
    events.push(...(e.value as TraceEvent[]));
  };
  cdp.on('Tracing.dataCollected', collect);
  const complete = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: ['toplevel', 'devtools.timeline'] }, transferMode: 'ReportEvents' });
  try {
    await run();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
    cdp.off('Tracing.dataCollected', collect);
  }
  return events;
}

function summarize(events: TraceEvent[]): TraceSummary {
  const threads = new Map<string, string>();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') threads.set(`${e.pid}:${e.tid}`, e.args?.name ?? '');
  const on = (e: TraceEvent) => `${e.pid}:${e.tid}`;
  const complete = events.filter((e) => e.ph === 'X' && threads.get(on(e)) === 'CrRendererMain');
  // The page's renderer is the main thread that ran the watch loop.
  const turns = complete.filter((e) => e.name === 'FunctionCall' && e.args?.data?.functionName === 'watchTurn');
  const main = turns.length ? on(turns[0]) : undefined;
  const mine = complete.filter((e) => on(e) === main).sort((a, b) => a.ts - b.ts);
  // Top-level tasks only: a task run from inside another is part of it.
  const tasks: TraceEvent[] = [];
  for (const e of mine) {
    if (e.name !== 'ThreadControllerImpl::RunTask') continue;
    const outer = tasks[tasks.length - 1];
    if (outer && e.ts < outer.ts + (outer.dur ?? 0)) continue;
    tasks.push(e);
  }
  const ms = (us: number) => us / 1000;
  const longest = tasks.reduce((m, t) => Math.max(m, t.dur ?? 0), 0);

  const turnTimes = turns.filter((e) => on(e) === main).map((e) => e.ts).sort((a, b) => a - b);
  let gap: TraceSummary['gap'];
  let widest = [0, 0];
  for (let i = 1; i < turnTimes.length; i += 1) {
    if (turnTimes[i] - turnTimes[i - 1] > widest[1] - widest[0]) widest = [turnTimes[i - 1], turnTimes[i]];
  }
  if (widest[1] > widest[0]) {
    const [from, to] = widest;
    const inside = tasks.filter((t) => t.ts > from && t.ts < to);
    const handlers = mine.filter((e) => e.name === 'FunctionCall' && e.ts > from && e.ts < to && e.args?.data?.functionName !== 'watchTurn');
    gap = {
      ms: ms(to - from),
      tasks: inside.length,
      longestTaskMs: ms(inside.reduce((m, t) => Math.max(m, t.dur ?? 0), 0)),
      busyMs: ms(inside.reduce((s, t) => s + (t.dur ?? 0), 0)),
      handlerMs: ms(handlers.reduce((s, e) => s + (e.dur ?? 0), 0)),
    };
  }
  return { tasks: tasks.length, longestTaskMs: ms(longest), tasksOverLimit: tasks.filter((t) => ms(t.dur ?? 0) > LONG_TASK_LIMIT_MS).length, gap };
}

async function openPeer(page: Page, baseUrl: string): Promise<void> {
  await page.evaluate(async (key) => {
    const { ticket } = await (await fetch('/api/v1/workspaces/ws-demo/realtime/ticket')).json();
    const ws = new WebSocket(`${location.origin.replace('http', 'ws')}/ws/v1/gateway/?ticket=${encodeURIComponent(ticket)}`);
    window.__peer = { events: 0, first: 0, last: 0 };
    ws.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.type !== 'event') return;
      const peer = window.__peer!;
      const now = performance.now();
      if (peer.events === 0) peer.first = now;
      peer.events += 1;
      peer.last = now;
    };
    await new Promise((resolve) => (ws.onopen = resolve));
    ws.send(JSON.stringify({ v: 1, type: 'subscribe', payload: { stream_key: key } }));
  }, PEER_STREAM);
  await waitFor(() => gateway(baseUrl), (s) => s.sockets.some((x) => x.subscriptions.includes(PEER_STREAM)), 5000, 'peer subscribed');
}

const f = (n: number, digits = 1) => n.toFixed(digits);

function report(label: string, run: Run, trace: TraceSummary): void {
  const rate = (EVENTS / Math.max(run.ms, 1)) * 1000;
  console.log(
    `realtime: ${label} ${f(run.ms, 0)} ms (${f(rate, 0)} events/s); long tasks (Long Tasks API): ${run.longTasks}` +
      `${run.longTasks ? `, longest ${f(run.longestLongTaskMs)} ms` : ''}; message handlers longest ${f(run.longestHandlerMs, 2)} ms, ` +
      `mean ${f(run.meanHandlerMs, 3)} ms; longest wait between event-loop turns ${f(run.longestGapMs)} ms`,
  );
  const gap = trace.gap;
  console.log(
    `realtime: ${label} traced pass: ${trace.tasks} main-thread tasks, longest ${f(trace.longestTaskMs, 2)} ms, ${trace.tasksOverLimit} over ${LONG_TASK_LIMIT_MS} ms` +
      (gap
        ? `; its longest wait between turns, ${f(gap.ms)} ms, held ${gap.tasks} tasks (longest ${f(gap.longestTaskMs, 2)} ms, ` +
          `${f(gap.busyMs)} ms busy of which ${f(gap.handlerMs)} ms in script, ${f(Math.max(gap.ms - gap.busyMs, 0))} ms idle)`
        : ''),
  );
}

async function main(): Promise<void> {
  const service = await startLocalService({ port: 0, quiet: true });
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.addInitScript(TIMING_SCRIPT);
    await openRealtimePage(page, service.url);
    const calibration = (await page.evaluate(CALIBRATION_SCRIPT)) as number;
    const longTasksWork = calibration >= LONG_TASK_LIMIT_MS;
    await page.evaluate((key) => window.__realtime.subscribe(key), CLIENT_STREAM);
    await waitFor(() => gateway(service.url), (s) => s.sockets.some((x) => x.subscriptions.includes(CLIENT_STREAM)), 5000, 'client subscribed');
    await openPeer(page, service.url);
    const cdp = await page.context().newCDPSession(page);

    const runs: Record<Receiver, { run: Run; trace: TraceSummary }> = {} as never;
    for (const receiver of ['client', 'peer'] as const) {
      const run = await measure(page, service.url, receiver);
      const trace = summarize(await traced(cdp, () => measure(page, service.url, receiver)));
      runs[receiver] = { run, trace };
    }

    console.log(`realtime: ${EVENTS} events on one stream`);
    console.log(
      `realtime: Long Tasks API ${longTasksWork ? `reports a ${CALIBRATION_TASK_MS} ms test task as ${f(calibration)} ms` : 'did NOT report a test task: its counts below mean nothing'}`,
    );
    report('client', runs.client.run, runs.client.trace);
    report('bare socket', runs.peer.run, runs.peer.trace);
    const { run, trace } = runs.client;
    const met = longTasksWork && run.longTasks === 0 && trace.tasksOverLimit === 0 && trace.tasks > 0;
    console.log(
      `realtime: time ratio client / bare socket ${f(run.ms / Math.max(runs.peer.run.ms, 1), 2)}; ` +
        `no main-thread task over ${LONG_TASK_LIMIT_MS} ms: ${met ? 'met' : 'NOT met'}`,
    );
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
