// Benchmark: the unified search in the signed-in app (dist/web) in headless Chromium against a local service
// holding COUNT messages (100,000 by default) in the searcher's rooms. For each of several distinct queries typed
// into the overlay: the time from the last keystroke to the first painted result, against the service's own
// response time for that search request (from the page's resource timing; its peer, measured in the same run).
// Then the typing latency of the overlay's field with results on screen: keydown to the frame that shows the key.
import { existsSync } from 'node:fs';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { launchChromium } from '../../e2e/browser/chromium';
import { signInThroughLogin } from '../../e2e/browser/accounts-signin';
import { startLocalService } from '../../local-service/src/server';

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = path.join(ROOT, 'dist', 'web');
const COUNT = Number(process.env.COUNT ?? 100000);
const TOKENS = 400;
const QUERIES = Number(process.env.QUERIES ?? 8);
const DEBOUNCE_MS = 300;
const CLIENT_BUDGET_MS = 150;
const TYPING_P95_MS = 50;
const ALEX = 'alex@northwind.studio';

// Keydown times and the frame after each, kept by the page; written as text so the runner's transform adds nothing.
const PROBE_SCRIPT = `(() => {
  window.__searchBench = { keys: [] };
  document.addEventListener('keydown', (event) => {
    if (event.key.length !== 1) return;
    const entry = { at: performance.now(), painted: 0 };
    window.__searchBench.keys.push(entry);
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { entry.painted = performance.now(); };
      channel.port2.postMessage(0);
    });
  }, true);
})()`;

declare global {
  interface Window {
    __searchBench: { keys: { at: number; painted: number }[] };
  }
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs: number[], p: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];

async function seed(baseUrl: string): Promise<void> {
  const res = await fetch(`${baseUrl}/__local/search/seed`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: ALEX, count: COUNT, tokens: TOKENS, name: 'search-bench' }),
  });
  if (!res.ok) throw new Error(`seeding ${COUNT} messages: ${res.status} ${await res.text()}`);
}

// Resolves at the frame after a result row holding the query appears (as text: see PROBE_SCRIPT).
const paintedScript = (query: string) => `new Promise((resolve, reject) => {
  const q = ${JSON.stringify(query)};
  const found = () => [...document.querySelectorAll('[data-testid="search-result-message"]')].some((el) => (el.textContent || '').includes(q));
  const done = () => requestAnimationFrame(() => resolve(performance.now()));
  if (found()) return done();
  const observer = new MutationObserver(() => {
    if (!found()) return;
    observer.disconnect();
    done();
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  setTimeout(() => reject(new Error('no results for ' + q + ' within 20 s')), 20000);
})`;

/** Types a query into the empty field and waits until its results are painted; gives the times of that search. */
async function searchOnce(page: Page, query: string): Promise<{ clientMs: number; serviceMs: number }> {
  const field = page.getByTestId('search-overlay-input');
  await field.fill('');
  await page.getByTestId('search-results').locator('[data-testid="search-result-message"]').first().waitFor({ state: 'detached', timeout: 10000 }).catch(() => undefined);
  await page.evaluate(() => {
    window.__searchBench.keys = [];
    performance.clearResourceTimings();
  });
  await page.keyboard.type(query);
  // Painted: a row holding the query, then the frame after it.
  const paintedAt = (await page.evaluate(paintedScript(query))) as number;
  const { lastKey, serviceMs } = await page.evaluate((q) => {
    const keys = window.__searchBench.keys;
    const entries = performance.getEntriesByType('resource') as PerformanceResourceTiming[];
    const request = entries.filter((e) => e.name.includes('/api/v1/search') && decodeURIComponent(e.name).includes(`q=${q}`)).pop();
    return { lastKey: keys[keys.length - 1]?.at ?? 0, serviceMs: request ? request.responseEnd - request.requestStart : -1 };
  }, query);
  if (serviceMs < 0) throw new Error(`no search request for ${query} was seen`);
  return { clientMs: paintedAt - lastKey, serviceMs };
}

async function main(): Promise<void> {
  if (!existsSync(path.join(DIST, 'index.html'))) throw new Error('dist/web is missing: run `make web` first');
  const service = await startLocalService({ port: 0, distDir: DIST, quiet: true });
  const browser = await launchChromium();
  try {
    const seeded = Date.now();
    await seed(service.url);
    const seedMs = Date.now() - seeded;
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(PROBE_SCRIPT);
    const page = await context.newPage();
    await signInThroughLogin(page, service.url, ALEX);
    await page.goto(`${service.url}/h`);
    await page.getByTestId('home-list').waitFor({ timeout: 30000 });
    await page.keyboard.press('Control+k');
    await page.getByTestId('search-overlay').waitFor({ timeout: 10000 });
    await page.getByTestId('search-overlay-input').click();
    // "All messages": the messages search alone, so that one request is timed.
    await page.keyboard.press('Tab');

    await searchOnce(page, 't399x'); // warm-up: chunks, fonts, the service's text cache
    const runs: { clientMs: number; serviceMs: number }[] = [];
    for (let i = 0; i < QUERIES; i += 1) runs.push(await searchOnce(page, `t${(i * 37) % TOKENS}x`));

    // Typing with results on screen: one key at a time, each given its frame.
    await page.evaluate(() => {
      window.__searchBench.keys = [];
    });
    for (const key of ' weekly sync notes') await page.keyboard.type(key, { delay: 40 });
    await page.waitForFunction(() => window.__searchBench.keys.every((k) => k.painted > 0), undefined, { timeout: 10000 });
    const typing = await page.evaluate(() => window.__searchBench.keys.map((k) => k.painted - k.at));

    const client = median(runs.map((r) => r.clientMs));
    const serviceTime = median(runs.map((r) => r.serviceMs));
    const added = median(runs.map((r) => r.clientMs - DEBOUNCE_MS - r.serviceMs));
    const f = (n: number, d = 1) => n.toFixed(d);
    console.log(`search: ${COUNT} messages seeded in ${seedMs} ms; ${QUERIES} queries, each matching ${COUNT / TOKENS} messages`);
    console.log(`search: keystroke to painted results ${f(client)} ms (median); service response ${f(serviceTime)} ms (median): ratio ${f(client / serviceTime, 2)}`);
    console.log(`search: beyond the ${DEBOUNCE_MS} ms debounce and the service's time the client adds ${f(added)} ms (median)`);
    console.log(`search: typing latency over ${typing.length} keys: median ${f(median(typing))} ms, p95 ${f(percentile(typing, 95))} ms, max ${f(Math.max(...typing))} ms`);
    const misses: string[] = [];
    if (added > CLIENT_BUDGET_MS) misses.push(`the client adds ${f(added)} ms > ${CLIENT_BUDGET_MS}`);
    if (percentile(typing, 95) > TYPING_P95_MS) misses.push(`typing p95 ${f(percentile(typing, 95))} ms > ${TYPING_P95_MS}`);
    console.log(`search: targets ${misses.length === 0 ? 'met' : `NOT met (${misses.join('; ')})`}`);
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
