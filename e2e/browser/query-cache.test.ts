import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, test } from './harness';

const PAGE_PATH = '/__e2e/query-cache';

async function servePage(page: Page, baseUrl: string, script: string): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};</script>` +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
}

function savedRecord(page: Page): Promise<string | null> {
  return page.evaluate(
    () =>
      new Promise<string | null>((resolve) => {
        const open = indexedDB.open('corvessa-query-cache');
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('kv')) return resolve(null);
          const req = db.transaction('kv', 'readonly').objectStore('kv').get('corvessa-rq-cache');
          req.onsuccess = () => resolve(typeof req.result === 'string' ? req.result : null);
          req.onerror = () => resolve(null);
        };
        open.onerror = () => resolve(null);
      }),
  );
}

test('a page with cached data, reloaded with the network cut, shows the cached data', async ({ baseUrl, newPage, context }) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'query-cache.tsx'));
  const page = await newPage();
  await servePage(page, baseUrl, script);

  await page.goto(`${baseUrl}${PAGE_PATH}`);
  await page.locator('#status', { hasText: 'success' }).waitFor();
  const fresh = await page.locator('#data').textContent();
  assert(fresh && fresh.includes('"data"'), `the page shows the service's reply, got ${fresh}`);

  // The persister writes within about a second of the data arriving.
  const deadline = Date.now() + 5000;
  let saved: string | null = null;
  while (Date.now() < deadline && !(saved && saved.includes('client-version'))) {
    await page.waitForTimeout(200);
    saved = await savedRecord(page);
  }
  assert(saved && saved.includes('client-version'), 'the query cache was saved to IndexedDB');

  // Cut the network: the service is unreachable and the browser reports itself offline.
  let apiCalls = 0;
  await page.route((url) => url.pathname.startsWith('/api/'), (route) => {
    apiCalls += 1;
    return route.abort('internetdisconnected');
  });
  await page.reload();
  await context.setOffline(true);
  await page.locator('#data').filter({ hasText: '"data"' }).waitFor();
  const cached = await page.locator('#data').textContent();
  assert(cached === fresh, `the reloaded page shows the saved data: ${cached} vs ${fresh}`);
  await page.waitForTimeout(500);
  assert((await page.locator('#data').textContent()) === fresh, 'the saved data stays on screen after the failed refetch');
  assert(apiCalls <= 1, `at most the one refetch after the restore was tried, saw ${apiCalls}`);
  await context.setOffline(false);
});
