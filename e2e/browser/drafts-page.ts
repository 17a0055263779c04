import type { Page } from 'playwright-core';

import { fieldOf, type ComposerMode } from './composer-page';
import { waitFor } from './realtime-page';

// The service's drafts as the tests see them: what was PUT, what is stored, and the controls that play another
// device (a conflict, a send elsewhere, a slow write).

export interface RecordedPut {
  user_id: string;
  channel_id: string;
  status: number;
  code?: string;
  body: { operation: string; base_revision: number; message: string; reply_root_id?: string };
}

export interface StoredServerDraft {
  user_id: string;
  channel_id: string;
  reply_root_id: string | null;
  message: string;
  revision: number;
}

const post = (baseUrl: string, route: string, body: unknown) =>
  fetch(`${baseUrl}${route}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

export async function draftPuts(baseUrl: string, roomId: string): Promise<RecordedPut[]> {
  const { puts } = (await (await fetch(`${baseUrl}/__local/drafts/puts`)).json()) as { puts: RecordedPut[] };
  return puts.filter((p) => p.channel_id === roomId);
}

export async function serverDraft(baseUrl: string, roomId: string, userId: string): Promise<StoredServerDraft | undefined> {
  const { drafts } = (await (await fetch(`${baseUrl}/__local/drafts`)).json()) as { drafts: StoredServerDraft[] };
  return drafts.find((d) => d.channel_id === roomId && d.user_id === userId && !d.reply_root_id);
}

export const waitForServerDraft = (baseUrl: string, roomId: string, userId: string, message: string, timeoutMs = 15000) =>
  waitFor(() => serverDraft(baseUrl, roomId, userId), (d) => d?.message === message, timeoutMs, `the service's draft to read ${JSON.stringify(message)}`);

export const waitForPuts = (baseUrl: string, roomId: string, count: number, timeoutMs = 15000) =>
  waitFor(() => draftPuts(baseUrl, roomId), (p) => p.length >= count, timeoutMs, `${count} draft writes`);

export const forceDraftRefusal = (baseUrl: string, code: 'DRAFT_CONFLICT' | 'DRAFT_GENERATION_CLOSED', count = 1) => post(baseUrl, '/__local/drafts/force', { code, count });
export const closeDraftElsewhere = (baseUrl: string, userId: string, roomId: string) => post(baseUrl, '/__local/drafts/close', { user_id: userId, channel_id: roomId });
export const delayDraftWrites = (baseUrl: string, ms: number, count = 1) => post(baseUrl, '/__local/drafts/delay', { ms, count });

/** Until the composer's field shows exactly `text`. */
export async function composerShows(page: Page, mode: ComposerMode, text: string, timeout = 10000): Promise<void> {
  await fieldOf(page, mode).waitFor({ timeout });
  await page.waitForFunction(
    ({ rich, want }) => {
      const el = rich ? document.querySelector('[data-testid=composer-rich-input] [contenteditable=true]') : document.querySelector('[data-testid=composer-input]');
      if (!el) return false;
      const value = rich ? (el as HTMLElement).innerText.replace(/\n+$/, '') : ((el as HTMLElement & { editor?: { getText(): string } }).editor?.getText() ?? null);
      return value === want;
    },
    { rich: mode === 'rich', want: text },
    { timeout },
  );
}

/** Until this tab's local store holds `text` for the room. */
export async function locallyStored(page: Page, userId: string, roomId: string, text: string, timeout = 5000): Promise<void> {
  await page.waitForFunction(
    ({ key, scope, want }) => {
      try {
        const map = JSON.parse(localStorage.getItem(key) ?? '{}') as Record<string, { message?: string }>;
        return (map[scope]?.message ?? '') === want;
      } catch {
        return false;
      }
    },
    { key: `${userId}:drafts`, scope: `${roomId}:root`, want: text },
    { timeout },
  );
}
