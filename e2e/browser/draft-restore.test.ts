import type { Page } from 'playwright-core';

import { accessToken } from './chat-room-page';
import { ALEX, openComposer, sendEnabled } from './composer-page';
import { assertEqual, test } from './harness';

// A draft brought back from this browser's store: its attachments are checked before they can be sent again, and
// a model the workspace has hidden since falls back with a notice.

const VIEWPORT = { width: 1280, height: 800 };
const WORKSPACE_ID = '0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b';

async function upload(baseUrl: string, token: string, roomId: string, folder: string, names: string[]): Promise<void> {
  const form = new FormData();
  form.append('upload_path', folder);
  for (const name of names) form.append('files', new Blob([`contents of ${name}`], { type: 'text/plain' }), name);
  const res = await fetch(`${baseUrl}/api/v1/fs/${roomId}/upload_folder`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form });
  assertEqual(res.status, 200, 'the upload');
}

/** Puts a draft into this browser's store for the room, as an earlier visit would have left it, and reloads. */
async function restoreDraft(page: Page, userId: string, roomId: string, draft: { message: string; files?: string[]; model?: string }): Promise<void> {
  await page.evaluate(
    ({ key, scope, draft: d, workspaceId }) => {
      const attachments: Record<string, { filename: string; path: string; type: string }> = {};
      for (const path of d.files ?? []) attachments[path] = { filename: path.split('/').pop()!, path, type: 'file' };
      const map = JSON.parse(localStorage.getItem(key) ?? '{}');
      map[scope] = { message: d.message, attachments, workspaceId, updatedAt: new Date().toISOString(), model: d.model ?? null, syncState: 'pending' };
      localStorage.setItem(key, JSON.stringify(map));
    },
    { key: `${userId}:drafts`, scope: `${roomId}:root`, draft, workspaceId: WORKSPACE_ID },
  );
  await page.reload();
}

const tileStatus = (page: Page, path: string) =>
  page.evaluate((p) => document.querySelector(`[data-testid=attachment-tile][data-path="${p}"]`)?.getAttribute('data-status') ?? null, path);

async function waitForTileStatus(page: Page, path: string, status: string): Promise<void> {
  await page.waitForFunction(
    ({ p, s }) => document.querySelector(`[data-testid=attachment-tile][data-path="${p}"]`)?.getAttribute('data-status') === s,
    { p: path, s: status },
    { timeout: 15000 },
  );
}

test('a restored draft whose file was deleted blocks Send and shows it unavailable; a retry after re-uploading lets it go', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-files-${Date.now()}` });
    const token = await accessToken(baseUrl, ALEX);
    const folder = `Uploads/.attachments/${crypto.randomUUID()}`;
    await upload(baseUrl, token, roomId, folder, ['kept.txt', 'gone.txt']);
    const kept = `/${folder}/kept.txt`;
    const gone = `/${folder}/gone.txt`;
    const removed = await fetch(`${baseUrl}/api/v1/fs/${roomId}/delete`, {
      method: 'DELETE',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ file_paths: [gone.slice(1)] }),
    });
    assertEqual(removed.status, 200, 'the deletion');

    await restoreDraft(page, userId, roomId, { message: 'The notes are attached', files: [kept, gone] });
    await waitForTileStatus(page, gone, 'unavailable');
    await waitForTileStatus(page, kept, 'stored');
    await sendEnabled(page, false);
    assertEqual(await page.getByTestId('message-input').getAttribute('data-send-refusal'), 'attachments-blocked', 'why Send is off');
    await page.getByTestId('attachment-unavailable').hover();
    await page.getByText('Attachment Unavailable. Remove this attachment, then re-upload it if needed.').waitFor({ timeout: 10000 });

    // Put back where it was, the file is found again on a retry.
    await upload(baseUrl, token, roomId, folder, ['gone.txt']);
    await page.getByTestId('attachment-retry-checks').click();
    await waitForTileStatus(page, gone, 'stored');
    await sendEnabled(page, true);
    assertEqual(await tileStatus(page, kept), 'stored', 'the file found before stays found');
  } finally {
    await context.close();
  }
});

test('removing the missing file from a restored draft lets the rest be sent', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-files-remove-${Date.now()}` });
    const folder = `Uploads/.attachments/${crypto.randomUUID()}`;
    await upload(baseUrl, await accessToken(baseUrl, ALEX), roomId, folder, ['kept.txt']);
    await restoreDraft(page, userId, roomId, { message: 'Only one survived', files: [`/${folder}/kept.txt`, `/${folder}/never-there.txt`] });
    await waitForTileStatus(page, `/${folder}/never-there.txt`, 'unavailable');
    await sendEnabled(page, false);
    await page.getByLabel('Remove never-there.txt').click();
    await sendEnabled(page, true);
  } finally {
    await context.close();
  }
});

test('a restored draft whose model the workspace hides says which model is used instead', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-model-${Date.now()}` });
    const token = await accessToken(baseUrl, ALEX);
    const saved = await fetch(`${baseUrl}/api/v1/users/workspaces/${WORKSPACE_ID}`, {
      method: 'PATCH',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ ws_settings: { model_picker: { enabled_models: ['anthropic/claude-sonnet-5-5'], default_model: 'anthropic/claude-sonnet-5-5' } } }),
    });
    assertEqual(saved.status, 200, 'the team settings');
    await restoreDraft(page, userId, roomId, { message: 'Ask the hidden one', model: 'openai/gpt-6-luna' });
    await page.getByText('Your previous model is hidden in this workspace. Using Claude Sonnet 5.5.').waitFor({ timeout: 20000 });
    // The room's settings arriving afterwards leave the fallback chosen.
    await page.getByTestId('composer-model-picker').getByText('Claude Sonnet 5.5').waitFor({ timeout: 20000 });
  } finally {
    await context.close();
  }
});
