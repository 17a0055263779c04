// A benchmark's page in headless Chromium: its bundled entry served from an origin of its own, run once its
// `window.runBench` is defined; the browser is closed afterwards whatever happens.
import type { Page } from 'playwright-core';

import { bundleForBrowser } from '../e2e/browser/bundle';
import { launchChromium } from '../e2e/browser/chromium';

export async function withBenchPage<R>(entry: string, run: (page: Page) => Promise<R>): Promise<R> {
  const script = await bundleForBrowser(entry);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    const origin = 'http://bench.invalid';
    await page.route(`${origin}/**`, (route) => {
      const url = new URL(route.request().url());
      if (url.pathname === '/bench.js') return route.fulfill({ contentType: 'text/javascript', body: script });
      return route.fulfill({ contentType: 'text/html', body: '<!doctype html><html><body><script src="/bench.js"></script></body></html>' });
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => typeof (window as unknown as { runBench?: unknown }).runBench === 'function');
    return await run(page);
  } finally {
    await browser.close();
  }
}
