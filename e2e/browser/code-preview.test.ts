import { randomBytes } from 'node:crypto';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, postJson, storedMessages } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// "Expand" on a message's code blocks opens the room's code-preview panel: a diagram zoomable, an html page in a
// frame whose scripts run but reach neither this page nor its storage.

const PAGE = [
  '<!doctype html><html><body><h1>Launch checklist</h1><p id="out">waiting</p><script>',
  'var seen = [];',
  'try { parent.document.title = "touched"; seen.push("parent:reached"); } catch (e) { seen.push("parent:blocked"); }',
  'try { localStorage.getItem("x"); seen.push("storage:reached"); } catch (e) { seen.push("storage:blocked"); }',
  'document.getElementById("out").textContent = seen.join(" ");',
  '</script></body></html>',
].join('\n');

const MESSAGE = ['The page and its flow:', '', '```html', PAGE, '```', '', '```mermaid', 'graph LR', '  A[Draft] --> B{Review}', '  B --> C[Ship]', '```'].join('\n');

async function roomWithMessage(baseUrl: string, email: string, tag: string): Promise<string> {
  const token = await accessToken(baseUrl, email);
  const seeded = await postJson(baseUrl, '/__local/chat/seed', { room: `code-preview-${tag}`, count: 0, members: [email] });
  const { room_id: roomId } = (await seeded.json()) as { room_id: string };
  const gateway = await openGateway(baseUrl, token);
  try {
    const key = chatStreamKey(roomId);
    gateway.send('subscribe', { stream_key: key });
    const id = `code-preview-${tag}`;
    gateway.command(key, 'send_message', { message: MESSAGE, original_message_id: id, send_request_id: id, thread_root_id: null });
    await waitFor(() => storedMessages(baseUrl, roomId), (messages) => messages.length > 0, 20000, 'the message stored');
  } finally {
    await gateway.close();
  }
  return roomId;
}

const panelParam = (page: Page) => new URL(page.url()).searchParams.get('panel');

test('Expand opens the code-preview panel: the diagram zooms, the html page runs sandboxed, Close closes', async ({ baseUrl, newPage }) => {
  const tag = randomBytes(4).toString('hex');
  const email = `code-preview-${tag}@example.com`;
  const roomId = await roomWithMessage(baseUrl, email, tag);
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1400, height: 900 });
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/h/${roomId}`);
    const expand = page.getByTestId('code-block-expand');
    await waitFor(() => expand.count(), (n) => n === 2, 30000, 'Expand on both blocks');
    const panel = page.getByTestId('code-preview-panel');
    const title = page.getByTestId('code-preview-title');

    // The diagram, drawn at its own size, grows with Zoom in.
    await expand.nth(1).click();
    await panel.waitFor({ timeout: 20000 });
    assertEqual(await title.textContent(), 'mermaid', 'the title of the diagram panel');
    assertEqual(panelParam(page), 'code-preview', 'the route names the panel');
    const diagram = panel.locator('[data-testid="code-preview-diagram"] svg');
    await diagram.waitFor({ timeout: 30000 });
    const before = (await diagram.boundingBox())?.width ?? 0;
    await panel.getByLabel('Zoom in').click();
    await waitFor(async () => (await diagram.boundingBox())?.width ?? 0, (width) => width > before * 1.2, 10000, 'the zoomed diagram wider');
    await panel.getByText('Source', { exact: true }).click();
    await panel.getByText('A[Draft] --> B{Review}', { exact: false }).waitFor({ timeout: 10000 });

    // The page replaces it; its script ran and could reach neither the parent nor storage.
    const titleBefore = await page.title();
    await expand.nth(0).click();
    await waitFor(() => title.textContent(), (text) => text === 'html', 10000, 'the html panel title');
    const frame = panel.locator('iframe[title="HTML Preview"]');
    await frame.waitFor({ timeout: 10000 });
    const sandbox = (await frame.getAttribute('sandbox')) ?? '';
    assert(sandbox.split(/\s+/).includes('allow-scripts') && !sandbox.includes('allow-same-origin'), `the frame's sandbox: ${sandbox}`);
    const height = (await frame.boundingBox())?.height ?? 0;
    assert(height >= 400, `the frame is ${height} px high`);
    const out = page.frameLocator('iframe[title="HTML Preview"]').locator('#out');
    await waitFor(() => out.textContent(), (text) => text !== 'waiting' && !!text, 20000, "the page's script ran");
    assertEqual(await out.textContent(), 'parent:blocked storage:blocked', 'what the script could reach');
    assertEqual(await page.title(), titleBefore, 'the parent document title');
    if (process.env.CODE_PREVIEW_SHOTS) await page.screenshot({ path: path.join(process.env.CODE_PREVIEW_SHOTS, 'code-preview-html-wide.png') });

    await panel.getByTestId('code-preview-close').click();
    await panel.waitFor({ state: 'detached', timeout: 10000 });
    assertEqual(panelParam(page) || '', '', 'the route without the panel');
  } finally {
    await page.close();
  }
});
