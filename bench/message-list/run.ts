// Benchmark: the room view's message list in the signed-in app (dist/web) in headless Chromium, on a room of
// 10,000 seeded messages of mixed markdown: time to open at the newest message and at one 5,000 back (against a
// room of 120 opened the same way, the peer); then scrolling by wheel from the newest to the oldest through every
// page: the longest main-thread task (Long Tasks API, checked first with a task of known length), the most message
// rows rendered at once, and the JS heap after scrolling back to the newest against the heap at first open.
import { existsSync } from 'node:fs';
import path from 'node:path';

import type { CDPSession, Page } from 'playwright-core';

import { launchChromium } from '../../e2e/browser/chromium';
import { renderedRows, seedRoom, signedInPage, waitForRowInView } from '../../e2e/browser/message-list-page';
import { startLocalService } from '../../local-service/src/server';
import { CALIBRATION_SCRIPT, CALIBRATION_TASK_MS, LONG_TASKS_SCRIPT } from '../longTasks';

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = path.join(ROOT, 'dist', 'web');
const COUNT = Number(process.env.COUNT ?? 10000);
const PEER_COUNT = 120;
const VIEWPORT = { width: 1280, height: 800 };
const LONG_TASK_LIMIT_MS = 50;
const MAX_HEAP_RATIO = 1.5;
// Rendered rows are bounded by the viewport: a generous multiple of the rows one screen can hold.
const MAX_ROWS = 80;
const WHEEL_PX = Number(process.env.WHEEL_PX ?? 400);

const resetLongTasks = (page: Page) =>
  page.evaluate(() => {
    window.__longTasks!.count = 0;
    window.__longTasks!.longest = 0;
  });

// Until the page's thread had a run of idle periods with nothing scheduled: what is still being written (the
// query cache is saved a second after it changes, in slices) is not counted as held.
const IDLE_RUNS = 10;
// Written as text so the runner's transform adds nothing to it. An animation that never stops leaves no long idle
// periods: then the reading is taken after 10 s as it stands.
const PAGE_IDLE_SCRIPT = `new Promise((resolve) => {
  let quiet = 0;
  setTimeout(resolve, 10000);
  const check = (deadline) => {
    quiet = deadline.timeRemaining() >= 49 ? quiet + 1 : 0;
    if (quiet >= ${IDLE_RUNS}) resolve();
    else requestIdleCallback(check);
  };
  requestIdleCallback(check);
})`;
const pageIdle = (page: Page) => page.evaluate(PAGE_IDLE_SCRIPT);

async function heapMiB(page: Page, cdp: CDPSession): Promise<number> {
  await pageIdle(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return (metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0) / 1024 / 1024;
}

/** Until the list stopped showing its loading states. */
const settled = (page: Page) =>
  page.waitForFunction(() => !document.querySelector('[data-testid=message-list-loading],[data-testid=message-list-loading-older],[data-testid=message-list-loading-newer]'), undefined, {
    timeout: 30000,
  });

async function timeOpen(page: Page, url: string, messageId: string): Promise<number> {
  // Leave the room first so the open starts from another screen of the running app.
  await page.goto(url.replace(/\/h\/.*/, '/h'));
  await page.getByTestId('room-view').waitFor({ state: 'detached', timeout: 20000 }).catch(() => undefined);
  const started = Date.now();
  await page.goto(url);
  await waitForRowInView(page, messageId, 30000);
  return Date.now() - started;
}

async function main(): Promise<void> {
  if (!existsSync(path.join(DIST, 'index.html'))) throw new Error('dist/web is missing: run `make web` first');
  const service = await startLocalService({ port: 0, distDir: DIST, quiet: true });
  const browser = await launchChromium();
  try {
    const big = await seedRoom(service.url, 'message-list-bench', COUNT, true);
    const peer = await seedRoom(service.url, 'message-list-peer', PEER_COUNT, true);
    const context = await browser.newContext({ viewport: VIEWPORT });
    await context.addInitScript(LONG_TASKS_SCRIPT);
    const page = await context.newPage();
    await signedInPage(page, service.url);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    // On an idle page: right after sign-in the app's own start-up work would be measured with the test task.
    await pageIdle(page);
    const calibration = (await page.evaluate(CALIBRATION_SCRIPT)) as number;
    const longTasksWork = calibration >= LONG_TASK_LIMIT_MS;

    const roomUrl = (roomId: string, messageId?: string) => `${service.url}/h/${roomId}${messageId ? `?messageId=${messageId}` : ''}`;
    const newest = big.ids[big.ids.length - 1];
    const backBy = Math.min(5000, Math.floor(COUNT / 2));
    const back = big.ids[big.ids.length - 1 - backBy];
    const peerNewestMs = await timeOpen(page, roomUrl(peer.roomId), peer.ids[peer.ids.length - 1]);
    const peerBackMs = await timeOpen(page, roomUrl(peer.roomId, peer.ids[20]), peer.ids[20]);
    const backMs = await timeOpen(page, roomUrl(big.roomId, back), back);
    const newestMs = await timeOpen(page, roomUrl(big.roomId), newest);
    await settled(page);
    const heapAtOpen = await heapMiB(page, cdp);

    // Newest to oldest by wheel, page after page.
    const list = page.getByTestId('message-list');
    const box = (await list.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await resetLongTasks(page);
    let maxRows = await renderedRows(page);
    const started = Date.now();
    const oldest = big.ids[0];
    const oldestShown = () => page.evaluate((id) => !!document.querySelector(`[data-testid="message-row-${id}"]`), oldest);
    let wheels = 0;
    while (!(await oldestShown())) {
      await page.mouse.wheel(0, -WHEEL_PX);
      wheels += 1;
      // Each wheel lands before the next one: the list drew a frame after it.
      await page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
      maxRows = Math.max(maxRows, await renderedRows(page));
      if (Date.now() - started > 10 * 60 * 1000) throw new Error('scrolling to the oldest message took over ten minutes');
    }
    const scrollMs = Date.now() - started;
    const scrollTasks = await page.evaluate(() => window.__longTasks!);

    // Back to the newest through the list's own control.
    await page.getByTestId('scroll-to-bottom').click();
    await waitForRowInView(page, newest, 30000);
    await settled(page);
    await page.waitForFunction(() => !document.querySelector('[data-testid=scroll-to-bottom]'), undefined, { timeout: 10000 });
    const heapAfter = await heapMiB(page, cdp);
    const heapRatio = heapAfter / heapAtOpen;

    const f = (n: number, d = 1) => n.toFixed(d);
    console.log(`message-list: open at the newest of ${COUNT}: ${newestMs} ms (peer, ${PEER_COUNT} messages: ${peerNewestMs} ms, ratio ${f(newestMs / peerNewestMs, 2)})`);
    console.log(`message-list: open at a message ${backBy} back: ${backMs} ms (peer, a message 100 back: ${peerBackMs} ms, ratio ${f(backMs / peerBackMs, 2)})`);
    // The Long Tasks API reports only tasks of 50 ms or more: below that the longest is not known.
    const longest = scrollTasks.count === 0 ? `no main-thread task over ${LONG_TASK_LIMIT_MS} ms` : `longest main-thread task ${f(scrollTasks.longest)} ms, ${scrollTasks.count} over ${LONG_TASK_LIMIT_MS} ms`;
    console.log(`message-list: newest to oldest: ${wheels} wheel steps in ${scrollMs} ms; ${longest}`);
    console.log(`message-list: long-task check: an ${CALIBRATION_TASK_MS} ms test task measured ${f(calibration)} ms${longTasksWork ? '' : ' (Long Tasks API not reporting)'}`);
    console.log(`message-list: most message rows rendered at once: ${maxRows} (in a room of ${COUNT})`);
    console.log(`message-list: JS heap at first open ${f(heapAtOpen)} MiB, after scrolling back to the newest ${f(heapAfter)} MiB: ratio ${f(heapRatio, 2)}`);
    const misses: string[] = [];
    if (!longTasksWork) misses.push('the Long Tasks API did not report the test task');
    if (scrollTasks.longest > LONG_TASK_LIMIT_MS) misses.push(`a ${f(scrollTasks.longest)} ms task > ${LONG_TASK_LIMIT_MS}`);
    if (maxRows > MAX_ROWS) misses.push(`${maxRows} rows rendered > ${MAX_ROWS}`);
    if (heapRatio > MAX_HEAP_RATIO) misses.push(`heap ratio ${f(heapRatio, 2)} > ${MAX_HEAP_RATIO}`);
    console.log(`message-list: targets ${misses.length === 0 ? 'met' : `NOT met (${misses.join('; ')})`}`);
    if (misses.length > 0) process.exitCode = 1;
  } finally {
    await browser.close();
    await service.close();
  }
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
