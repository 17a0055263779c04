import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test } from './harness';

const PAGE_PATH = '/__e2e/markdown';
const TOKEN = 'e2e-image-token';
const OTHER = 'http://other.invalid';
// A 1×1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

interface Seen {
  url: string;
  authorization?: string;
}

async function servePage(page: Page, baseUrl: string, script: string, messages: string[]): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};` +
    `window.__MESSAGES__=${JSON.stringify(messages).replace(/</g, '\\u003c')};window.__TOKEN__=${JSON.stringify(TOKEN)};</script>` +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
}

test('file-system images carry the token to the API origin only, and never across a redirect', async ({ baseUrl, newPage }) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'markdown.tsx'));
  const page = await newPage();
  const seen: Seen[] = [];
  await page.route((url) => url.pathname.startsWith('/api/fs/') || url.pathname.startsWith('/api/v1/fs/'), async (route) => {
    const request = route.request();
    seen.push({ url: request.url(), authorization: (await request.allHeaders()).authorization });
    if (request.url().includes('redirect')) return route.fulfill({ status: 302, headers: { Location: `${OTHER}/stolen.png` } });
    return route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
  });
  await page.route(`${OTHER}/**`, async (route) => {
    seen.push({ url: route.request().url(), authorization: (await route.request().allHeaders()).authorization });
    return route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
  });
  await servePage(page, baseUrl, script, [
    '![own](/api/fs/rooms/r1/own.png)',
    '![moved](/api/fs/rooms/r1/redirect.png)',
    `![foreign fs](${OTHER}/api/fs/rooms/r1/x.png)`,
    `![foreign](${OTHER}/pic.png)`,
  ]);
  await page.goto(`${baseUrl}${PAGE_PATH}`);
  await page.locator('#m0 img[src^="blob:"]').waitFor({ timeout: 10000 });
  await page.locator(`#m3 img[src="${OTHER}/pic.png"]`).waitFor({ timeout: 10000 });
  // The refused loads fall back to their own URLs: the redirect one is shown as text, the foreign one directly.
  await page.locator(`#m2 img[src="${OTHER}/api/fs/rooms/r1/x.png"]`).waitFor({ timeout: 10000 });
  await page.waitForFunction(() => !document.querySelector('#m1 img'), null, { timeout: 10000 });

  const own = seen.filter((s) => s.url.startsWith(baseUrl));
  assert(own.length >= 2, `both API-origin images were fetched: ${JSON.stringify(seen)}`);
  for (const s of own) assertEqual(s.authorization, `Bearer ${TOKEN}`, `the token on ${s.url}`);
  const foreign = seen.filter((s) => s.url.startsWith(OTHER));
  assert(!foreign.some((s) => s.url.endsWith('/stolen.png')), 'the redirect target was never fetched');
  for (const s of foreign) assert(!s.authorization, `no token to ${s.url}`);
  assert(foreign.length === 2, `the two foreign images were loaded without credentials: ${JSON.stringify(foreign)}`);
});
