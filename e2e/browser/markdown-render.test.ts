import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, test } from './harness';

const PAGE_PATH = '/__e2e/markdown';

const SHOWCASE = [
  '## Release check',
  '',
  'The **build** passed with `npm test`; see [the notes](https://example.com/notes) and the rule $E = mc^2$.',
  '',
  '```ts',
  'export function add(a: number, b: number): number {',
  '  // sums two numbers',
  '  return a + b;',
  '}',
  '```',
  '',
  '| Step | Owner | Done |',
  '|------|:-----:|-----:|',
  '| Build | Ann | yes |',
  '| Ship | Bo<br>Cy | no |',
  '',
  '- [x] tests green',
  '- [ ] changelog',
  '',
  '$$',
  '\\int_0^1 x^2\\,dx = \\frac{1}{3}',
  '$$',
  '',
  '```mermaid',
  'graph LR',
  '  A[Write] --> B{Review}',
  '  B -->|ok| C[Merge]',
  '  B -->|changes| A',
  '```',
].join('\n');

async function servePage(page: Page, baseUrl: string, script: string, messages: string[], dark: boolean): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};` +
    `window.__MESSAGES__=${JSON.stringify(messages).replace(/</g, '\\u003c')};window.__DARK__=${dark};</script>` +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
}

test('a message with code, a table, maths and a diagram renders each part in light and dark', async ({ baseUrl, newPage }) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'markdown.tsx'));
  for (const dark of [false, true]) {
    const page = await newPage();
    await page.setViewportSize({ width: 900, height: 1100 });
    await servePage(page, baseUrl, script, [SHOWCASE], dark);
    await page.goto(`${baseUrl}${PAGE_PATH}`);
    await page.waitForFunction(() => !!document.querySelector('.cv-mermaid svg') && document.querySelectorAll('.cv-math .katex').length >= 2, null, { timeout: 20000 });
    const facts = await page.evaluate(() => {
      const root = document.getElementById('m0') as HTMLElement;
      return {
        text: root.innerText,
        labels: Array.from(root.querySelectorAll('.cv-mermaid svg text, .cv-mermaid svg tspan')).map((n) => n.textContent ?? ''),
        checkboxes: root.querySelectorAll('[role="checkbox"]').length,
        rows: root.querySelectorAll('[role="row"]').length,
        coloured: new Set(Array.from(root.querySelectorAll('span')).map((s) => getComputedStyle(s).color)).size,
      };
    });
    assert(facts.labels.join(' ').includes('Review'), `the diagram has its labels, got ${facts.labels.join('|')}`);
    assert(facts.text.includes('Bo \u00B7 Cy'), 'a line break in a table row is a middle dot');
    assert(facts.rows === 3 && facts.checkboxes === 2, `table rows ${facts.rows}, task boxes ${facts.checkboxes}`);
    assert(facts.coloured >= 4, `code is highlighted (${facts.coloured} colours)`);
    // Selecting words of the message offers Copy over the selection.
    const paragraph = page.locator('#m0').getByText('passed with', { exact: false }).first();
    const box = await paragraph.boundingBox();
    assert(box, 'the paragraph is on screen');
    await page.mouse.move(box.x + 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 160, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    await page.locator('#m0 [role="menu"]').getByText('Copy').waitFor({ timeout: 5000 });
    if (process.env.MARKDOWN_SHOTS) await page.screenshot({ path: path.join(process.env.MARKDOWN_SHOTS, `markdown-${dark ? 'dark' : 'light'}.png`), fullPage: true });
    await page.close();
  }
});
