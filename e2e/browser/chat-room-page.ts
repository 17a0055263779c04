import { createHash, randomBytes } from 'node:crypto';
import path from 'node:path';

import type { BrowserContext, Page } from 'playwright-core';

import { CORVESSA_ID } from '../../local-service/src/chat/model';

import { bundleForBrowser } from './bundle';
import type { ChatRoomItem } from './pages/chat-room';

// The chat room test page (pages/chat-room.tsx) signed in as one person, and the service's chat controls, shared
// by the browser tests and the benchmark.

export type { ChatRoomItem };

const SCRIPT_PATH = '/__e2e/realtime.js';
let script: Promise<string> | undefined;

/** The stored form of a message that mentions the agent. */
export const mentionAgent = (text: string) => `{@}[Corvessa](${CORVESSA_ID}) ${text}`;

/** An access token for `email` through the service's authorize page and code exchange. */
export async function accessToken(baseUrl: string, email: string): Promise<string> {
  const verifier = randomBytes(32).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  const clientId = 'client_e2e';
  const form = new URLSearchParams({ email, client_id: clientId, redirect_uri: 'http://127.0.0.1/callback', code_challenge: challenge, state: 's' });
  const authorize = await fetch(`${baseUrl}/user_management/authorize`, { method: 'POST', body: form, redirect: 'manual' });
  const code = new URL(authorize.headers.get('location') ?? '').searchParams.get('code');
  if (!code) throw new Error(`the authorize page gave no code (status ${authorize.status})`);
  const reply = await fetch(`${baseUrl}/user_management/authenticate`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ grant_type: 'authorization_code', client_id: clientId, code, code_verifier: verifier }),
  });
  const { access_token: token } = (await reply.json()) as { access_token?: string };
  if (!token) throw new Error('the code exchange gave no access token');
  return token;
}

export const postJson = (baseUrl: string, route: string, body: unknown = {}) =>
  fetch(`${baseUrl}${route}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

/** The chat API as one person: every call answers its status and parsed body. */
export type Api = (method: string, route: string, body?: unknown) => Promise<{ status: number; body: any }>;

export async function apiAs(baseUrl: string, email: string): Promise<Api> {
  const token = await accessToken(baseUrl, email);
  return async (method, route, body) => {
    const reply = await fetch(`${baseUrl}/api/v1${route}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await reply.text();
    return { status: reply.status, body: text ? JSON.parse(text) : null };
  };
}

/** A channel created by `owner` with the given access, the people in `members` added to it. */
export async function createChannel(
  owner: Api,
  channel: { name: string; visibility: string; membership_policy: string },
  members: string[] = [],
): Promise<string> {
  const created = await owner('POST', '/channels', channel);
  if (created.status !== 200) throw new Error(`creating the channel: expected 200, got ${created.status}`);
  if (members.length) await owner('POST', `/channels/${created.body.id}/members/batch`, { members: members.map((user_id) => ({ user_id, role: 'MEMBER' })) });
  return created.body.id as string;
}

/** A new channel every signed-in person belongs to. */
export async function newRoom(baseUrl: string, name: string): Promise<string> {
  const reply = await postJson(baseUrl, '/__local/chat/seed', { room: name, count: 0 });
  if (!reply.ok) throw new Error(`seeding a room: ${reply.status}`);
  return ((await reply.json()) as { room_id: string }).room_id;
}

export interface StoredMessage {
  id: string;
  role?: string;
  user_id?: string;
  original_message_id?: string | null;
  triggering_message_id?: string | null;
  content: { type: string; text?: string }[];
}

export async function storedMessages(baseUrl: string, roomId: string): Promise<StoredMessage[]> {
  const reply = await fetch(`${baseUrl}/__local/chat/rooms/${roomId}/messages`);
  return ((await reply.json()) as { messages: StoredMessage[] }).messages;
}

export const storedText = (message: StoredMessage) => message.content.map((c) => c.text ?? '').join('\n');

export interface ChatRoomPage {
  page: Page;
  userId: string;
  /** Commands the page sent on the gateway socket, by name. */
  commands: { name: string; args: Record<string, unknown> }[];
}

// The document comes from the service itself (a loopback page may open sockets to loopback); the script is ours.
export async function openChatRoom(context: BrowserContext, baseUrl: string, email: string, roomId: string, search = ''): Promise<ChatRoomPage> {
  const token = await accessToken(baseUrl, email);
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; name: string; email: string }[] };
  const person = people.people.find((p) => p.email === email);
  if (!person) throw new Error(`${email} is not among the people`);
  script ??= bundleForBrowser(path.join(__dirname, 'pages', 'chat-room.tsx'), {
    'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts'),
  });
  const body = await script;
  const page = await context.newPage();
  await page.addInitScript(
    ({ token: t, user }) => {
      window.__chatToken = t;
      window.__chatUser = user;
    },
    { token, user: { id: person.user_id, name: person.name, email: person.email } },
  );
  await page.route((url) => url.pathname === SCRIPT_PATH, (route) => route.fulfill({ contentType: 'text/javascript', body }));
  const commands: ChatRoomPage['commands'] = [];
  page.on('websocket', (ws) =>
    ws.on('framesent', ({ payload }) => {
      try {
        const frame = JSON.parse(String(payload)) as { type?: string; payload?: { name?: string; args?: Record<string, unknown> } };
        if (frame.type === 'command' && frame.payload?.name) commands.push({ name: frame.payload.name, args: frame.payload.args ?? {} });
      } catch {
        // not a frame of ours
      }
    }),
  );
  await page.goto(`${baseUrl}/__local/realtime/page?room=${encodeURIComponent(roomId)}${search ? `&${search}` : ''}`);
  await page.waitForFunction(() => window.__chatRoom?.status === 'connected' && window.__chatRoom.ready, undefined, { timeout: 15000 });
  return { page, userId: person.user_id, commands };
}

export const messagesOf = (page: Page): Promise<ChatRoomItem[]> => page.evaluate(() => window.__chatRoom.messages);
