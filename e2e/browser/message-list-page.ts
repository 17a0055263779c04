import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { postJson } from './chat-room-page';

// The room view's message list in the signed-in app, for the list's browser tests, screenshots and benchmark.

export const ALEX = 'alex@northwind.studio';

export async function seedRoom(baseUrl: string, name: string, count: number, markdown = false): Promise<{ roomId: string; ids: string[] }> {
  const reply = await postJson(baseUrl, '/__local/chat/seed', { room: name, count, markdown });
  if (!reply.ok) throw new Error(`seeding ${name}: ${reply.status}`);
  const body = (await reply.json()) as { room_id: string; message_ids: string[] };
  return { roomId: body.room_id, ids: body.message_ids };
}

/** Signs in as `email` and lands on /h. */
export async function signedInPage(page: Page, baseUrl: string, email = ALEX): Promise<void> {
  await signInThroughLogin(page, baseUrl, email);
}

/** Each history request of the room as the page made it: its direction and anchor. */
export function recordHistoryRequests(page: Page, roomId: string): { direction: string; anchor: string | null }[] {
  const seen: { direction: string; anchor: string | null }[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (!url.pathname.endsWith(`/messages/${roomId}/history`)) return;
    seen.push({ direction: url.searchParams.get('direction') ?? 'before', anchor: url.searchParams.get('anchor_message_id') });
  });
  return seen;
}

export interface RowPlace {
  /** The row's top relative to the list's top, in px. */
  top: number;
  bottom: number;
  listHeight: number;
}

/** Where a message row is drawn inside the list, or null when it is not rendered. */
export function rowPlace(page: Page, messageId: string): Promise<RowPlace | null> {
  return page.evaluate((id) => {
    const list = document.querySelector('[data-testid=message-list]');
    const row = document.querySelector(`[data-testid="message-row-${id}"]`);
    if (!list || !row) return null;
    const l = list.getBoundingClientRect();
    const r = row.getBoundingClientRect();
    return { top: r.top - l.top, bottom: r.bottom - l.top, listHeight: l.height };
  }, messageId);
}

/** Until the message row is drawn wholly or partly inside the list's viewport. */
export async function waitForRowInView(page: Page, messageId: string, timeout = 15000): Promise<void> {
  await page.waitForFunction(
    (id) => {
      const list = document.querySelector('[data-testid=message-list]');
      const row = document.querySelector(`[data-testid="message-row-${id}"]`);
      if (!list || !row) return false;
      const l = list.getBoundingClientRect();
      const r = row.getBoundingClientRect();
      return r.height > 0 && r.bottom > l.top && r.top < l.bottom;
    },
    messageId,
    { timeout },
  );
}

/** The number of message rows in the page right now. */
export const renderedRows = (page: Page): Promise<number> => page.evaluate(() => document.querySelectorAll('[data-testid^="message-row-"]').length);
