import type { BrowserContext, Locator, Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { newRoom } from './chat-room-page';
import { waitFor } from './realtime-page';

// The room view of the signed-in app with its composer, for the composer's browser tests and benchmark: a fresh
// room, the person's composer preferences set before the page starts, and the service's record of sends.

export const ALEX = 'alex@northwind.studio';

export type ComposerMode = 'rich' | 'plain';

export interface RecordedSend {
  room_id: string;
  user_id: string;
  args: Record<string, unknown>;
}

export async function personId(baseUrl: string, email: string): Promise<string> {
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; email: string }[] };
  const person = people.people.find((p) => p.email === email);
  if (!person) throw new Error(`${email} is not among the people`);
  return person.user_id;
}

export async function recordedSends(baseUrl: string): Promise<RecordedSend[]> {
  return ((await (await fetch(`${baseUrl}/__local/chat/gateway/sends`)).json()) as { sends: RecordedSend[] }).sends;
}

export async function waitForSends(baseUrl: string, count: number, what = `${count} recorded sends`): Promise<RecordedSend[]> {
  return waitFor(() => recordedSends(baseUrl), (sends) => sends.length >= count, 10000, what);
}

export interface ComposerPage {
  page: Page;
  roomId: string;
  userId: string;
  /** The field the user types into in this mode. */
  field: Locator;
  send: Locator;
}

export interface OpenComposerOptions {
  mode?: ComposerMode;
  enterKeyBehavior?: 'send' | 'newline';
  roomName?: string;
  roomId?: string;
  email?: string;
  /** The context is signed in already (another page of it opened a composer). */
  signedIn?: boolean;
}

export const fieldOf = (page: Page, mode: ComposerMode): Locator =>
  mode === 'rich' ? page.locator('[data-testid=composer-rich-input] [contenteditable=true]') : page.getByTestId('composer-input');

/** Signs in, sets the composer preferences, opens a (fresh) room and waits until its composer can send. */
export async function openComposer(context: BrowserContext, baseUrl: string, options: OpenComposerOptions = {}): Promise<ComposerPage> {
  const { mode = 'rich', enterKeyBehavior = 'send', email = ALEX } = options;
  const roomId = options.roomId ?? (await newRoom(baseUrl, options.roomName ?? `composer-${Date.now()}`));
  const userId = await personId(baseUrl, email);
  const page = await context.newPage();
  if (options.signedIn) await page.goto(`${baseUrl}/h`);
  else await signInThroughLogin(page, baseUrl, email);
  await page.evaluate(
    ({ id, rich, enter }) => {
      localStorage.setItem(`${id}:richComposerPreference`, JSON.stringify(rich));
      localStorage.setItem(`${id}:enterKeyBehavior`, JSON.stringify(enter));
    },
    { id: userId, rich: mode, enter: enterKeyBehavior },
  );
  await page.goto(`${baseUrl}/h/${roomId}`);
  const field = fieldOf(page, mode);
  await field.waitFor({ timeout: 20000 });
  return { page, roomId, userId, field, send: page.getByTestId('composer-send') };
}

/** Until the send button is enabled (or disabled). */
export async function sendEnabled(page: Page, enabled: boolean, timeout = 15000): Promise<void> {
  await page.waitForFunction(
    (want) => {
      const button = document.querySelector('[data-testid=composer-send]');
      return !!button && (button.getAttribute('aria-disabled') !== 'true') === want;
    },
    enabled,
    { timeout },
  );
}

/** The plain field's text: the stored markdown it sends (its editor's text, chips in their stored form). */
export const plainFieldText = (field: Locator): Promise<string> =>
  field.evaluate((el) => (el as HTMLElement & { editor?: { getText(): string } }).editor?.getText() ?? '');

/** The composer's text as the user sees it (the plain field: as it is sent). */
export async function composerText(page: Page, mode: ComposerMode): Promise<string> {
  return mode === 'rich' ? fieldOf(page, mode).innerText() : plainFieldText(fieldOf(page, mode));
}

/** Whether the focused element is the composer's field. */
export async function composerFocused(page: Page, mode: ComposerMode): Promise<boolean> {
  return page.evaluate(
    (rich) =>
      rich
        ? !!document.activeElement?.closest('[data-testid=composer-rich-input]')
        : document.activeElement?.getAttribute('data-testid') === 'composer-input',
    mode === 'rich',
  );
}
