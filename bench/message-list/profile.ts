// What the benchmark's scroll spends its time and memory on, for finding the cause of a missed target rather than
// measuring it: the same room view and wheel scroll from the newest to the oldest message as run.ts, with
// - a CDP trace: each main-thread task over 50 ms with what ran in it (scripts, style, layout, GC);
// - a sampling CPU profile restricted to those tasks: the functions with the most time, inclusive and self, each
//   with a piece of the (minified) script at its start so it can be told apart;
// - with HEAP=1, a heap snapshot at first open and one after scrolling back to the newest, and what grew between
//   them by kind of object.
// COUNT sets the room's size (default 400), WHEEL_PX the wheel step, TOP the number of functions listed.
import { existsSync } from 'node:fs';
import path from 'node:path';

import type { CDPSession, Page } from 'playwright-core';

import { launchChromium } from '../../e2e/browser/chromium';
import { seedRoom, signedInPage, waitForRowInView } from '../../e2e/browser/message-list-page';
import { startLocalService } from '../../local-service/src/server';

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = process.env.DIST ? path.resolve(process.env.DIST) : path.join(ROOT, 'dist', 'web');
const COUNT = Number(process.env.COUNT ?? 400);
const WHEEL_PX = Number(process.env.WHEEL_PX ?? 400);
const TOP = Number(process.env.TOP ?? 30);
const HEAP = process.env.HEAP === '1';
// CPU=0 leaves out the sampling profile: the tasks' lengths are then nearer to what the benchmark sees.
const CPU = process.env.CPU !== '0';
const LONG_MS = Number(process.env.LONG_MS ?? 50);

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  tid: number;
  pid: number;
  args?: { data?: { functionName?: string; type?: string; url?: string; lineNumber?: number } };
}

interface CpuNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number };
  children?: number[];
}

interface CpuProfile {
  nodes: CpuNode[];
  startTime: number;
  samples: number[];
  timeDeltas: number[];
}

const nextFrames = (page: Page) => page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));

async function scrollToOldest(page: Page, oldest: string): Promise<void> {
  const box = (await page.getByTestId('message-list').boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const shown = () => page.evaluate((id) => !!document.querySelector(`[data-testid="message-row-${id}"]`), oldest);
  while (!(await shown())) {
    await page.mouse.wheel(0, -WHEEL_PX);
    await nextFrames(page);
  }
}

// ---- Long tasks and the functions that ran in them.

async function traced<T>(cdp: CDPSession, run: () => Promise<T>): Promise<{ events: TraceEvent[]; profile: CpuProfile | null }> {
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...(e.value as unknown as TraceEvent[])));
  const complete = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
  if (CPU) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
    await cdp.send('Profiler.start');
  }
  await cdp.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute'] } });
  await run();
  await cdp.send('Tracing.end');
  await complete;
  if (!CPU) return { events, profile: null };
  const { profile } = (await cdp.send('Profiler.stop')) as { profile: CpuProfile };
  return { events, profile };
}

function longTasks(events: TraceEvent[]): { tasks: TraceEvent[]; onMain: TraceEvent[] } {
  // The renderer's main thread is the one that ran the page's scripts.
  const calls = new Map<string, number>();
  for (const e of events) if (e.name === 'FunctionCall') calls.set(`${e.pid}:${e.tid}`, (calls.get(`${e.pid}:${e.tid}`) ?? 0) + 1);
  const main = [...calls.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
  const onMain = events.filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X');
  const tasks = onMain.filter((e) => e.name === 'RunTask' && (e.dur ?? 0) / 1000 > LONG_MS).sort((a, b) => a.ts - b.ts);
  return { tasks, onMain };
}

function printTasks(tasks: TraceEvent[], onMain: TraceEvent[]): void {
  const kinds = ['FunctionCall', 'UpdateLayoutTree', 'Layout', 'Paint', 'MinorGC', 'MajorGC'];
  const all = onMain.filter((e) => e.name === 'RunTask').map((e) => (e.dur ?? 0) / 1000);
  console.log(`tasks: ${[16, 20, 25, 30, 40, 50].map((ms) => `over ${ms} ms ${all.filter((d) => d > ms).length}`).join(', ')}; busy ${(all.reduce((n, d) => n + d, 0) / 1000).toFixed(1)} s`);
  const buckets = new Map<number, number>();
  for (const task of tasks) {
    const bucket = Math.floor(task.dur! / 1000 / 10) * 10;
    buckets.set(bucket, (buckets.get(bucket) ?? 0) + 1);
  }
  console.log(`tasks over ${LONG_MS} ms: ${tasks.length}; by length: ${[...buckets.entries()].sort((a, b) => a[0] - b[0]).map(([ms, n]) => `${ms}+ ms ×${n}`).join(', ')}`);
  for (const task of [...tasks].sort((a, b) => b.dur! - a.dur!).slice(0, 8)) {
    const inside = onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + (e.dur ?? 0) <= task.ts + task.dur!);
    const parts = kinds
      .map((kind) => {
        const of = inside.filter((e) => e.name === kind);
        return { kind, ms: of.reduce((n, e) => n + (e.dur ?? 0), 0) / 1000, n: of.length };
      })
      .filter((p) => p.ms > 0.5)
      .map((p) => `${p.kind} ${p.ms.toFixed(1)} ms ×${p.n}`);
    console.log(`- ${(task.dur! / 1000).toFixed(1)} ms: ${parts.join(', ')}`);
    // DETAIL=1: what ran in it, in order (what started each script and how long it took).
    if (process.env.DETAIL === '1') {
      for (const e of inside.filter((e) => (e.dur ?? 0) > 500 && !['UpdateLayoutTree', 'Layout', 'Paint'].includes(e.name))) {
        const data = e.args?.data;
        const what = data ? [data.type, data.functionName, data.url?.split('/').pop(), data.lineNumber].filter((x) => x !== undefined && x !== '').join(' ') : '';
        console.log(`    +${((e.ts - task.ts) / 1000).toFixed(1)} ${e.name} ${((e.dur ?? 0) / 1000).toFixed(1)} ms ${what}`);
      }
    }
  }
}

async function printHottest(profile: CpuProfile, tasks: TraceEvent[], baseUrl: string): Promise<void> {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map<number, number>();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const frame = (n: CpuNode) => `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}:${n.callFrame.columnNumber}`;
  const inclusive = new Map<string, number>();
  const self = new Map<string, number>();
  let t = profile.startTime;
  let taskIndex = 0;
  let sampled = 0;
  profile.samples.forEach((id, i) => {
    t += profile.timeDeltas[i];
    while (taskIndex < tasks.length && tasks[taskIndex].ts + tasks[taskIndex].dur! < t) taskIndex += 1;
    const task = tasks[taskIndex];
    if (!task || t < task.ts) return;
    const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    sampled += ms;
    let node = byId.get(id);
    if (node) self.set(frame(node), (self.get(frame(node)) ?? 0) + ms);
    const seen = new Set<string>();
    while (node) {
      const key = frame(node);
      if (!seen.has(key)) {
        seen.add(key);
        inclusive.set(key, (inclusive.get(key) ?? 0) + ms);
      }
      node = byId.get(parent.get(node.id) ?? -1);
    }
  });
  const scripts = new Map<string, string[]>();
  const snippet = async (key: string): Promise<string> => {
    const m = /^.* (\S+):(\d+):(\d+)$/.exec(key);
    const url = m && profile.nodes.find((n) => n.callFrame.url.endsWith(`/${m[1]}`))?.callFrame.url;
    if (!m || !url) return '';
    if (!scripts.has(url)) scripts.set(url, (await fetch(new URL(new URL(url).pathname, baseUrl)).then((r) => r.text()).catch(() => '')).split('\n'));
    const line = scripts.get(url)![Number(m[2])] ?? '';
    return line.slice(Math.max(0, Number(m[3]) - 30), Number(m[3]) + 90);
  };
  const skip = (key: string) => /^\((root|program|idle)\)/.test(key);
  console.log(`profile of those tasks (${sampled.toFixed(0)} ms sampled; profiling slows scripts down): inclusive ms`);
  for (const [key, ms] of [...inclusive.entries()].filter(([k]) => !skip(k)).sort((a, b) => b[1] - a[1]).slice(0, TOP)) {
    console.log(`${ms.toFixed(0).padStart(7)} ${key}  | ${await snippet(key)}`);
  }
  console.log('self ms');
  for (const [key, ms] of [...self.entries()].filter(([k]) => !skip(k)).sort((a, b) => b[1] - a[1]).slice(0, 15)) {
    console.log(`${ms.toFixed(0).padStart(7)} ${key}  | ${await snippet(key)}`);
  }
}

// ---- Heap growth by kind of object.

interface HeapSnapshot {
  snapshot: { meta: { node_fields: string[]; node_types: [string[]] } };
  nodes: number[];
  strings: string[];
}

async function heapByKind(cdp: CDPSession): Promise<Map<string, { bytes: number; count: number }>> {
  await cdp.send('HeapProfiler.collectGarbage');
  const chunks: string[] = [];
  const collect = (e: { chunk: string }) => chunks.push(e.chunk);
  cdp.on('HeapProfiler.addHeapSnapshotChunk', collect);
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
  cdp.off('HeapProfiler.addHeapSnapshotChunk', collect);
  const snap = JSON.parse(chunks.join('')) as HeapSnapshot;
  const fields = snap.snapshot.meta.node_fields;
  const types = snap.snapshot.meta.node_types[0];
  const [typeAt, nameAt, sizeAt] = ['type', 'name', 'self_size'].map((f) => fields.indexOf(f));
  const kinds = new Map<string, { bytes: number; count: number }>();
  for (let i = 0; i < snap.nodes.length; i += fields.length) {
    const type = types[snap.nodes[i + typeAt]];
    // Strings and code by type alone; objects by constructor.
    const key = /string|code/.test(type) ? type : `${type} ${snap.strings[snap.nodes[i + nameAt]].slice(0, 60)}`;
    const kind = kinds.get(key) ?? { bytes: 0, count: 0 };
    kind.bytes += snap.nodes[i + sizeAt];
    kind.count += 1;
    kinds.set(key, kind);
  }
  return kinds;
}

function printHeapGrowth(before: Map<string, { bytes: number; count: number }>, after: Map<string, { bytes: number; count: number }>): void {
  const total = (m: typeof before) => [...m.values()].reduce((n, k) => n + k.bytes, 0) / 1024 / 1024;
  console.log(`heap snapshots: ${total(before).toFixed(1)} MiB at first open, ${total(after).toFixed(1)} MiB after scrolling back; growth by kind:`);
  const growth = [...after.entries()].map(([key, k]) => ({ key, bytes: k.bytes - (before.get(key)?.bytes ?? 0), count: k.count - (before.get(key)?.count ?? 0) }));
  for (const g of growth.sort((a, b) => b.bytes - a.bytes).slice(0, TOP)) {
    console.log(`${(g.bytes / 1024).toFixed(0).padStart(8)} KiB ${String(g.count).padStart(8)} × ${g.key}`);
  }
}

async function main(): Promise<void> {
  if (!existsSync(path.join(DIST, 'index.html'))) throw new Error('dist/web is missing: run `make web` first');
  const service = await startLocalService({ port: 0, distDir: DIST, quiet: true });
  const browser = await launchChromium();
  try {
    const room = await seedRoom(service.url, 'message-list-profile', COUNT, true);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await signedInPage(page, service.url);
    const cdp = await context.newCDPSession(page);
    const newest = room.ids[room.ids.length - 1];
    await page.goto(`${service.url}/h/${room.roomId}`);
    await waitForRowInView(page, newest, 30000);
    await page.waitForFunction(() => !document.querySelector('[data-testid=message-list-loading]'), undefined, { timeout: 30000 });
    const heapBefore = HEAP ? await heapByKind(cdp) : null;
    const { events, profile } = await traced(cdp, () => scrollToOldest(page, room.ids[0]));
    const { tasks, onMain } = longTasks(events);
    printTasks(tasks, onMain);
    if (profile) await printHottest(profile, tasks, service.url);
    if (heapBefore) {
      await page.getByTestId('scroll-to-bottom').click();
      await waitForRowInView(page, newest, 30000);
      await page.getByTestId('scroll-to-bottom').waitFor({ state: 'detached', timeout: 10000 });
      printHeapGrowth(heapBefore, await heapByKind(cdp));
    }
  } finally {
    await browser.close();
    await service.close();
  }
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
