import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test } from './harness';

const PAGE_PATH = '/__e2e/message-content';
// A 1x1 PNG: the image host of the grounding sources answers it for one address and fails the others.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');

const text = (value: string, extra: Record<string, unknown> = {}) => ({ type: 'text', text: value, ...extra });

function agent(id: string, content: unknown[], extra: Record<string, unknown> = {}) {
  return { id, role: 'assistant', timestamp: '2026-01-05T10:00:00Z', content, ...extra };
}

const SHOWCASE = [
  {
    message: agent('steps', [
      text('I will look into the release notes first.'),
      text('Reading the changelog', { msgType: 'step_start' }),
      text('Opened CHANGELOG.md', { msgType: 'step_update' }),
      text('', { msgType: 'step_end' }),
      text('Comparing versions', { msgType: 'step_start' }),
      { type: 'code', code: 'diff -u v1.txt v2.txt | wc -l', language: 'bash' },
      { type: 'code_result', output: '42', outcome: 'OUTCOME_OK' },
      text('', { msgType: 'step_end' }),
      text('Two versions differ in 42 lines.'),
      text('Writing the summary', { msgType: 'step_start' }),
      text('', { msgType: 'step_failed' }),
      text('The summary is in [the release page](https://releases.example.org/v2/notes).'),
    ]),
  },
  {
    message: agent('question', [
      text('Which layout should the report use?', {
        msgType: 'ask_user',
        questionId: 'layout-q',
        fields: [
          {
            type: 'select',
            name: 'layout',
            label: 'Layout',
            required: true,
            options: [
              {
                value: 'cards',
                label: 'Cards',
                description: 'One card per finding',
                preview: { type: 'html', content: '<script>try{parent.__LEAK__=document.domain}catch(e){}</script><h3 id="p">Cards preview</h3>' },
              },
              { value: 'table', label: 'Table', description: 'Everything in one table' },
            ],
          },
          { type: 'number', name: 'limit', label: 'Findings to show', default: 5 },
          { type: 'toggle', name: 'charts', label: 'Include charts', default: 'true' },
          { type: 'chips', name: 'sections', label: 'Sections', options: ['Summary', 'Risks', 'Next steps'], default: 'Summary,Risks' },
        ],
      }),
    ]),
  },
  {
    message: agent('plain-question', [text('Ship it today?', { msgType: 'ask_user', questionId: 'ship-q', options: ['Yes', 'No'] })]),
  },
  {
    message: agent(
      'receipts',
      [
        text('I scheduled the weekly digest.'),
        {
          type: 'text',
          msgType: 'scheduled_task_created',
          text: '',
          scheduledTask: {
            taskId: 'task-1',
            workspaceId: 'ws-1',
            name: 'Weekly digest',
            schedule: { kind: 'cron', cron: '0 9 * * 1' },
            target: { channelId: 'c-1', channelName: 'general', threadQuery: 'digest', threadWindow: 604800 },
          },
        },
        { type: 'code_result', output: 'Traceback: permission denied', outcome: 'OUTCOME_FAILED' },
      ],
      {
        groundingMetadata: {
          sources: [
            { type: 'image', mediaUrl: 'https://images.example.net/ok.png', url: 'https://www.photos.example.net/a', title: 'A mountain lake at dawn, with the long title cut after two lines of text' },
            { type: 'image', mediaUrl: 'https://images.example.net/broken.png', url: 'https://gallery.example.com/b', title: 'Broken picture' },
            { type: 'image', mediaUrl: 'javascript:alert(1)', url: 'https://evil.example.com/', title: 'Never shown' },
          ],
        },
      },
    ),
  },
  {
    message: {
      id: 'files',
      role: 'user',
      timestamp: '2026-01-05T10:00:00Z',
      content: [
        text('Here are the drafts.'),
        ...['plan.pdf', 'budget.csv', 'notes.md', 'deck.pptx', 'cover.docx'].map((fileName, i) => ({ type: 'file', attachmentId: `att-${i}`, fileName, mimeType: '' })),
      ],
    },
  },
  {
    message: {
      id: 'two-files',
      role: 'user',
      timestamp: '2026-01-05T10:00:00Z',
      content: [
        { type: 'file', attachmentId: 'att-a', fileName: 'contract.pdf', mimeType: 'application/pdf' },
        { type: 'file', attachmentId: 'att-b', fileName: 'old-logo.png', mimeType: 'image/png', mediaState: 'removed' },
      ],
    },
  },
];

async function servePage(page: Page, baseUrl: string, script: string, dark: boolean): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8"><style>html,body,#root{height:100%;margin:0}</style>' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};` +
    `window.__CONTENT__=${JSON.stringify(SHOWCASE).replace(/</g, '\\u003c')};window.__DARK__=${dark};</script>` +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
  await page.route('https://images.example.net/**', (route) =>
    route.request().url().endsWith('/ok.png') ? route.fulfill({ contentType: 'image/png', body: PIXEL }) : route.fulfill({ status: 404, body: '' }),
  );
}

test('message content draws steps, questions, task cards, source images and the link card', async ({ baseUrl, newPage }) => {
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'message-content.tsx'));
  const page = await newPage();
  await page.setViewportSize({ width: 1100, height: 1400 });
  await servePage(page, baseUrl, script, false);
  const external: string[] = [];
  page.on('request', (request) => {
    const host = new URL(request.url()).hostname;
    if (host.endsWith('example.org')) external.push(request.url());
  });
  await page.goto(`${baseUrl}${PAGE_PATH}`);
  await page.locator('#c0 [data-testid="step-group-row-0"]').waitFor({ timeout: 20000 });

  // Steps: the text after the second step closes the first group of two; the failed third step is a row of its own.
  const rows = await page.locator('#c0 [data-testid^="step-group-row-"]').allInnerTexts();
  assertEqual(rows.length, 2, 'status rows');
  assert(rows[0].includes('Comparing versions') && rows[0].includes('2 actions'), `first row: ${rows[0]}`);
  assert(rows[1].includes('Writing the summary') && !rows[1].includes('actions'), `second row: ${rows[1]}`);
  await page.locator('#c0 [data-testid="step-group-row-0"] [role="button"]').click();
  await page.locator('#c0').getByText('Opened CHANGELOG.md').waitFor();
  await page.locator('#c0 [data-testid="code-result"]').getByText('Output').waitFor();

  // The link card comes from the address alone: nothing is requested from the linked site.
  const card = await page.locator('#c0 [data-testid="link-preview"]').innerText();
  assert(card.includes('releases.example.org') && card.includes('/v2/notes'), `link card: ${card}`);

  // A form question: choosing the option shows its HTML preview in a frame that cannot reach this page.
  await page.locator('[data-testid="question-option-layout-cards"]').click();
  const frame = page.frameLocator('#c1 iframe');
  await frame.locator('#p').waitFor({ timeout: 10000 });
  assertEqual(await page.locator('#c1 iframe').getAttribute('sandbox'), 'allow-scripts', 'the preview frame sandbox');
  assertEqual(await page.evaluate(() => (window as { __LEAK__?: unknown }).__LEAK__ ?? null), null, 'what the preview script could write into the page');
  await page.locator('#c1').getByText('One card per finding').waitFor();
  await page.locator('[data-testid="question-submit"]').click();
  await page.locator('#c1 [data-testid="question-answered"]').waitFor();
  const answers = await page.evaluate(() => window.__ANSWERS__ ?? []);
  assertEqual(answers.length, 1, 'answers sent');
  assertEqual(JSON.parse(answers[0].answer), { layout: 'cards', limit: 5, charts: true, sections: ['Summary', 'Risks'] }, 'the form answer');

  // A plain question: a typed answer the agent refuses shows why, and a chosen option then goes through.
  await page.locator('#c2 [data-testid="question-free-answer"]').fill('refuse');
  await page.locator('#c2 [data-testid="question-send"]').click();
  await page.locator('#c2').getByText('Answer was not accepted.').waitFor();
  await page.locator('#c2 [data-testid="question-answer-Yes"]').click();
  assertEqual((await page.locator('#c2 [data-testid="question-answered"]').innerText()).trim(), 'You Answered: Yes', 'the answered box');

  // Task card, failed code result and the source images (the unsafe one left out, the broken one as text).
  const task = await page.locator('#c3 [data-testid="scheduled-task-card-task-1"]').innerText();
  assert(task.includes('Weekly digest') && task.includes('Every Monday at 09:00'), `task card: ${task}`);
  assert(task.includes('Latest thread matching “digest” in general · Last 7 days'), `destination: ${task}`);
  await page.locator('#c3 [data-testid="code-result"]').getByText('Error').waitFor();
  assertEqual(await page.locator('#c3 [data-testid="grounding-image-source"]').count(), 2, 'source image cards');
  await page.locator('#c3').getByText('View image at source').waitFor({ timeout: 10000 });
  const loaded = await page.locator('#c3 [data-testid="grounding-image-source"] img').first().evaluate((img) => (img as HTMLImageElement).naturalWidth);
  assertEqual(loaded, 1, 'the good source image loaded');
  assertEqual(external, [], 'requests to the linked site');

  // Files: more than three as a grid of four with the count, up to three as a list with their status.
  assertEqual(await page.locator('#c4 [data-testid="media-previews-grid"] [data-testid^="media-preview-"]').count(), 4, 'grid tiles');
  await page.locator('#c4').getByText('5 files').waitFor();
  assertEqual(await page.locator('#c5 [data-testid="media-previews"] [data-testid^="media-preview-"]').count(), 2, 'list cards');
  await page.locator('#c5').getByText('Removed').waitFor();
  await page.close();

  const shots = process.env.MESSAGE_CONTENT_SHOTS;
  if (!shots) return;
  for (const dark of [false, true]) {
    for (const width of [1100, 640]) {
      const shot = await newPage();
      await shot.setViewportSize({ width, height: 2600 });
      await servePage(shot, baseUrl, script, dark);
      await shot.goto(`${baseUrl}${PAGE_PATH}`);
      await shot.locator('#c0 [data-testid="step-group-row-0"]').waitFor({ timeout: 20000 });
      await shot.locator('#c0 [data-testid="step-group-row-0"] [role="button"]').click();
      await shot.locator('[data-testid="question-option-layout-cards"]').click();
      await shot.frameLocator('#c1 iframe').locator('#p').waitFor({ timeout: 10000 });
      await shot.screenshot({ path: path.join(shots, `message-content-${width}-${dark ? 'dark' : 'light'}.png`), fullPage: true });
      await shot.close();
    }
  }
});
