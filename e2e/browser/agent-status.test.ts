import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, test } from './harness';

const PAGE_PATH = '/__e2e/agent-status';

async function servePage(page: Page, script: string, dark: boolean): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__DARK__=${dark};</script></head>` +
    `<body style="margin:0"><div id="root" style="height:100vh;display:flex"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
}

const workingLabel = (page: Page) => page.locator('#task-working').getByText(/^Working for /).textContent();

test('agent status rows tick while working, unfold their steps, and session cards show their state', async ({ baseUrl, newPage }) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'agent-status.tsx'));
  for (const dark of [false, true]) {
    const page = await newPage();
    await page.setViewportSize({ width: 900, height: 1400 });
    await servePage(page, script, dark);
    await page.goto(`${baseUrl}${PAGE_PATH}`);
    await page.locator('#card-completed').waitFor({ timeout: 20000 });

    const first = await workingLabel(page);
    await page.waitForFunction(
      (before) => {
        const row = document.querySelector('#task-working');
        const label = Array.from(row?.querySelectorAll('div') ?? []).map((n) => n.textContent ?? '').find((s) => s.startsWith('Working for '));
        return !!label && label !== before;
      },
      first,
      { timeout: 3000 },
    );

    const completed = page.locator('#task-completed').getByRole('button', { name: 'Worked for 1m 1s, Completed' });
    await completed.click();
    await page.locator('#task-completed').getByText('Reading three sources').waitFor({ timeout: 2000 });

    const needsInput = page.locator('#card-needs_input').getByRole('button', { name: 'Open session: Quarterly report, Needs Input' });
    assert(await needsInput.isVisible(), 'the needs-input card is labelled with its title and state');
    assert((await page.locator('#card-needs_input').innerText()).includes('Which quarter should I use?'), 'a session waiting on the user shows its question');
    assert(!(await page.locator('#card-completed').innerText()).includes('Collecting'), 'a completed card has no description line');

    if (process.env.AGENT_STATUS_SHOTS) await page.screenshot({ path: path.join(process.env.AGENT_STATUS_SHOTS, `agent-status-${dark ? 'dark' : 'light'}.png`), fullPage: true });
    await page.close();
  }
});
