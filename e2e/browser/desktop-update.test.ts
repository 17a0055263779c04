import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test } from './harness';

// The sidebar's update item in a page whose shell bridge is played here: the updater finds a version, the
// download reports its progress, and the install either never returns (the program restarts) or fails.

const PAGE_PATH = '/__e2e/desktop-update';

const BRIDGE = `
(() => {
  let next = 0;
  class Channel { constructor(onmessage) { this.id = ++next; this.onmessage = onmessage || null; } }
  const state = { calls: [], channel: null, finish: null };
  window.__updater = state;
  window.__CORVESSA__ = {
    Channel,
    listen: async () => async () => undefined,
    unlisten: async () => undefined,
    invoke: async (command, args) => {
      state.calls.push(command);
      if (command === 'plugin:updater|check') return { rid: 7, version: '1.250.0' };
      if (command === 'plugin:updater|download_and_install') {
        state.channel = args.onEvent;
        return new Promise((resolve, reject) => { state.finish = { resolve, reject }; });
      }
      return null;
    },
  };
})();`;

async function openPage(page: Page, baseUrl: string, script: string, dark: boolean): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};window.__DARK__=${dark};${BRIDGE}</script>` +
    `</head><body style="margin:0"><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
  await page.goto(`${baseUrl}${PAGE_PATH}`);
}

const send = (page: Page, message: unknown) =>
  page.evaluate((m) => (window as unknown as { __updater: { channel: { onmessage: (m: unknown) => void } } }).__updater.channel.onmessage(m), message);

const label = (page: Page) => page.getByTestId('desktop-update-button').getAttribute('aria-label');

test('the update item offers the update, shows the download and, when the install fails, says so', async ({ baseUrl, newPage }) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'desktop-update.tsx'));
  const shots = process.env.E2E_SHOTS_DIR;
  for (const dark of [false, true]) {
    const page = await newPage();
    await page.setViewportSize({ width: 1280, height: 720 });
    await openPage(page, baseUrl, script, dark);
    const callout = page.getByTestId('desktop-update-callout');
    await callout.waitFor({ timeout: 20000 });
    assertEqual(await callout.getAttribute('role'), 'alert', 'callout role');
    assert((await callout.innerText()).includes('Version 1.250.0 is ready to install.'), 'callout text');
    assertEqual(await label(page), 'Update to version 1.250.0 and restart', 'label while available');
    // The callout stands beside the rail, not over it.
    const rail = await page.getByRole('navigation').boundingBox();
    const box = await callout.boundingBox();
    assert(rail && box && box.x >= rail.x + rail.width, `callout right of the rail: ${JSON.stringify([rail, box])}`);
    if (shots) await page.screenshot({ path: `${shots}/update-available-${dark ? 'dark' : 'light'}.png` });

    await page.getByRole('button', { name: 'Update', exact: true }).click();
    await page.waitForFunction(() => (window as unknown as { __updater: { channel: unknown } }).__updater.channel !== null);
    assertEqual(await callout.count(), 0, 'callout after Update');
    assertEqual(await page.getByTestId('desktop-update-button').getAttribute('aria-busy'), 'true', 'busy while installing');
    assertEqual(await label(page), 'Installing update…', 'label before the size is known');
    await send(page, { event: 'Started', data: { contentLength: 1000 } });
    await send(page, { event: 'Progress', data: { chunkLength: 420 } });
    await page.waitForFunction(() => document.querySelector('[data-testid="desktop-update-button"]')?.getAttribute('aria-label') === 'Downloading update… 42%');
    if (shots) await page.screenshot({ path: `${shots}/update-installing-${dark ? 'dark' : 'light'}.png` });

    await page.evaluate(() => (window as unknown as { __updater: { finish: { reject: (e: string) => void } } }).__updater.finish.reject('The update could not be verified'));
    await page.getByText("Couldn't install the update. Try again later.").waitFor({ timeout: 10000 });
    await page.waitForFunction(() => document.querySelector('[data-testid="desktop-update-button"]')?.getAttribute('aria-label') === 'Update to version 1.250.0 and restart');
    if (shots) {
      await page.waitForFunction(() => Array.from(document.querySelectorAll('[data-toast-type="error"]')).some((e) => getComputedStyle(e).opacity === '1'));
      await page.screenshot({ path: `${shots}/update-failed-${dark ? 'dark' : 'light'}.png` });
    }
    const calls = await page.evaluate(() => (window as unknown as { __updater: { calls: string[] } }).__updater.calls);
    assertEqual(calls.filter((c) => c === 'plugin:process|restart').length, 0, 'no relaunch after a failed install');
    await page.close();
  }
});
