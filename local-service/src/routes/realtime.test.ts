import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import WebSocket from 'ws';

import { startLocalService, type LocalService } from '../server';

import { seededRoomId, SIGNED_IN_EMAIL } from '../chat/seed';
import { signInForAccessToken } from '../testing/signIn';

import { TicketBook } from './realtime';

let service: LocalService;
let dist: string;

beforeAll(async () => {
  dist = mkdtempSync(path.join(tmpdir(), 'realtime-dist-'));
  service = await startLocalService({ port: 0, distDir: dist, quiet: true });
});

afterAll(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  await service.close();
  rmSync(dist, { recursive: true, force: true });
});

beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
});

const post = (p: string, body: unknown = {}) =>
  fetch(`${service.url}${p}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function ticket(workspace = 'ws-demo', token?: string): Promise<string> {
  const reply = await fetch(`${service.url}/api/v1/workspaces/${workspace}/realtime/ticket`, { headers: token ? { Authorization: `Bearer ${token}` } : {} });
  expect(reply.status).toBe(200);
  return ((await reply.json()) as { ticket: string }).ticket;
}

interface Client {
  ws: WebSocket;
  messages: { type: string; payload: Record<string, unknown> }[];
  next(type: string): Promise<{ type: string; payload: Record<string, unknown> }>;
  send(type: string, payload?: Record<string, unknown>): void;
}

function open(t: string): Promise<Client> {
  const ws = new WebSocket(`${service.url.replace('http://', 'ws://')}/ws/v1/gateway/?ticket=${encodeURIComponent(t)}`);
  const messages: Client['messages'] = [];
  const unread: Client['messages'] = [];
  const waiters: { type: string; resolve: (m: Client['messages'][number]) => void }[] = [];
  ws.on('message', (raw) => {
    const message = JSON.parse(raw.toString());
    messages.push(message);
    const i = waiters.findIndex((w) => w.type === message.type);
    if (i >= 0) waiters.splice(i, 1)[0].resolve(message);
    else unread.push(message);
  });
  const client: Client = {
    ws,
    messages,
    next: (type) => {
      const i = unread.findIndex((m) => m.type === type);
      if (i >= 0) return Promise.resolve(unread.splice(i, 1)[0]);
      return new Promise((resolve) => waiters.push({ type, resolve }));
    },
    send: (type, payload = {}) => ws.send(JSON.stringify({ v: 1, type, payload })),
  };
  return new Promise((resolve, reject) => {
    ws.once('open', () => resolve(client));
    ws.once('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)));
    ws.once('error', reject);
  });
}

async function waitFor(condition: () => Promise<boolean>, timeoutMs = 2000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error('condition not met in time');
    await new Promise((r) => setImmediate(r));
  }
}

async function control(): Promise<{ sockets: { subscriptions: string[] }[]; commands: { name: string; stream_key: string; args: unknown }[] }> {
  return (await fetch(`${service.url}/__local/realtime`)).json();
}

describe('gateway tickets', () => {
  test('a ticket is URL-safe and opens one socket only once', async () => {
    const t = await ticket();
    expect(t).toMatch(/^[A-Za-z0-9_-]{20,}$/);
    const client = await open(t);
    await expect(open(t)).rejects.toThrow('HTTP 401');
    await expect(open('made-up')).rejects.toThrow('HTTP 401');
    client.ws.close();
  });

  test('a ticket expires after 60 s', () => {
    const book = new TicketBook<{ expiresAt: number }>();
    const t = book.issue({ expiresAt: 1000 + 60000 });
    expect(book.take(t, 61000)).toBeUndefined();
    const u = book.issue({ expiresAt: 1000 + 60000 });
    expect(book.take(u, 60999)).toBeDefined();
  });
});

describe('gateway socket', () => {
  test('ping answers pong until pings are switched off', async () => {
    const client = await open(await ticket());
    client.send('ping');
    await client.next('pong');
    await post('/__local/realtime/pings', { answer: false });
    client.send('ping');
    await new Promise((r) => setTimeout(r, 150));
    expect(client.messages.filter((m) => m.type === 'pong')).toHaveLength(1);
    client.ws.close();
  });

  test('subscriptions: a known room receives pushed events, an unknown room is forbidden, unsubscribe stops them', async () => {
    const client = await open(await ticket());
    client.send('subscribe', { stream_key: 'channel:nowhere::chat' });
    const refused = await client.next('error');
    expect(refused.payload).toEqual({
      code: 'forbidden',
      message: 'Cannot subscribe: You have no access to this channel',
      details: { stream_key: 'channel:nowhere::chat' },
    });
    client.send('subscribe', { stream_key: 'channel:general::chat' });
    client.send('subscribe', { stream_key: 'bogus:x::chat' });
    expect((await client.next('error')).payload.code).toBe('unknown_stream_type');
    const pushed = await (await post('/__local/realtime/event', { stream_key: 'channel:general::chat', data: { text: 'hi' } })).json();
    expect(pushed).toEqual({ delivered_to: 1, events: 1 });
    expect((await client.next('event')).payload).toEqual({ stream_key: 'channel:general::chat', data: { text: 'hi' } });
    client.send('unsubscribe', { stream_key: 'channel:general::chat' });
    await new Promise((r) => setTimeout(r, 50));
    expect((await control()).sockets[0].subscriptions).toEqual([]);
    client.ws.close();
  });

  test("a chat room's stream can be subscribed once the room exists, by a member", async () => {
    const client = await open(await ticket('ws-demo', await signInForAccessToken(service.url, SIGNED_IN_EMAIL)));
    const key = `channel:${seededRoomId('general')}::chat`;
    client.send('subscribe', { stream_key: key });
    await waitFor(async () => (await control()).sockets[0]?.subscriptions.includes(key) ?? false);
    expect(client.messages.filter((m) => m.type === 'error')).toEqual([]);
    client.ws.close();
  });

  test('commands are recorded with their stream and args; a bad version is refused', async () => {
    const client = await open(await ticket());
    client.send('command', { name: 'send_message', stream_key: 'channel:general::chat', args: { text: 'x' } });
    client.ws.send(JSON.stringify({ v: 2, type: 'ping', payload: {} }));
    expect((await client.next('error')).payload.code).toBe('unsupported_version');
    const { commands } = await control();
    expect(commands).toMatchObject([{ name: 'send_message', stream_key: 'channel:general::chat', args: { text: 'x' }, workspace_id: 'ws-demo' }]);
    client.ws.close();
  });

  test('closing the service ends open gateway sockets instead of waiting for them', async () => {
    const own = await startLocalService({ port: 0, distDir: dist, quiet: true });
    const { ticket: t } = (await (await fetch(`${own.url}/api/v1/workspaces/ws-demo/realtime/ticket`)).json()) as { ticket: string };
    const ws = new WebSocket(`${own.url.replace('http://', 'ws://')}/ws/v1/gateway/?ticket=${t}`);
    await new Promise((resolve) => ws.once('open', resolve));
    const closed = new Promise((resolve) => ws.once('close', resolve));
    await own.close();
    await closed;
  });

  test('draining and drop reach every socket', async () => {
    const client = await open(await ticket());
    await post('/__local/realtime/draining', { grace_ms: 2000 });
    expect((await client.next('draining')).payload).toEqual({ grace_ms: 2000 });
    const closed = new Promise<number>((resolve) => client.ws.once('close', (code) => resolve(code)));
    expect(await (await post('/__local/realtime/drop')).json()).toEqual({ dropped: 1 });
    expect(await closed).toBe(4000);
  });
});

// Reads server-sent events off a response, a given number at a time; `done` tells that the server ended it.
function eventReader(reply: Response) {
  const reader = reply.body!.getReader();
  const decoder = new TextDecoder();
  let text = '';
  const state = { done: false };
  const read = async (count: number): Promise<{ event: string; data: unknown }[]> => {
    const events: { event: string; data: unknown }[] = [];
    while (events.length < count) {
      let end: number;
      while (events.length < count && (end = text.indexOf('\n\n')) >= 0) {
        const block = text.slice(0, end);
        text = text.slice(end + 2);
        const event = /^event: (.*)$/m.exec(block)?.[1] ?? 'message';
        const data = /^data: (.*)$/m.exec(block)?.[1];
        events.push({ event, data: data === undefined ? undefined : JSON.parse(data) });
      }
      if (events.length >= count) break;
      const { value, done } = await reader.read();
      if (done) {
        state.done = true;
        break;
      }
      text += decoder.decode(value, { stream: true });
    }
    return events;
  };
  return { read, state };
}

describe('notification stream', () => {
  test('a ticket opens one stream that starts with connected and ready, then carries pushed events in both forms', async () => {
    const reply = await post('/api/v1/notifications/sse/ticket');
    const { ticket: t } = (await reply.json()) as { ticket: string };
    const controller = new AbortController();
    const stream = await fetch(`${service.url}/api/v1/notifications/stream?ticket=${encodeURIComponent(t)}&v=1`, { signal: controller.signal });
    expect(stream.headers.get('content-type')).toContain('text/event-stream');
    const events = eventReader(stream);
    const first = await events.read(2);
    expect(first.map((e) => e.event)).toEqual(['system:connected', 'system:ready']);
    expect(first[0].data).toMatchObject({ v: 1, type: 'event', event_type: 'system:connected' });

    await post('/__local/notifications/event', { event_type: 'read_state:changed', payload: { scope: 'channel' } });
    await post('/__local/notifications/event', { event_type: 'read_state:changed', payload: { scope: 'thread' }, legacy: true, flat: true });
    const pushed = await events.read(2);
    expect(pushed).toEqual([
      { event: 'read_state:changed', data: { v: 1, type: 'event', event_type: 'read_state:changed', payload: { scope: 'channel' } } },
      { event: 'read_state_changed', data: { scope: 'thread' } },
    ]);
    expect(await (await fetch(`${service.url}/__local/notifications`)).json()).toMatchObject({ streams: 1, connections_total: 1 });

    const reused = await fetch(`${service.url}/api/v1/notifications/stream?ticket=${encodeURIComponent(t)}&v=1`);
    expect(reused.status).toBe(401);
    controller.abort();
  });

  test("a read write reaches the reader's own streams only", async () => {
    const open = async (email?: string) => {
      const headers: Record<string, string> = email ? { Authorization: `Bearer ${await signInForAccessToken(service.url, email)}` } : {};
      const { ticket: t } = (await (await fetch(`${service.url}/api/v1/notifications/sse/ticket`, { method: 'POST', headers })).json()) as { ticket: string };
      const controller = new AbortController();
      const events = eventReader(await fetch(`${service.url}/api/v1/notifications/stream?ticket=${t}&v=1`, { signal: controller.signal }));
      await events.read(2);
      return { events, close: () => controller.abort() };
    };
    const reader = await open(SIGNED_IN_EMAIL);
    const other = await open('priya@northwind.studio');
    const anonymous = await open();

    const token = await signInForAccessToken(service.url, SIGNED_IN_EMAIL);
    const room = seededRoomId('general');
    const history = await (await fetch(`${service.url}/api/v1/messages/${room}/history?limit=5&direction=before&replies_view=true`, { headers: { Authorization: `Bearer ${token}` } })).json();
    const newest = history.conversation.messages.at(-1).id as string;
    await fetch(`${service.url}/api/v1/channels/${room}/last_read_message`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ message_id: newest }),
    });
    expect(await reader.events.read(1)).toEqual([
      {
        event: 'read_state:changed',
        data: { v: 1, type: 'event', event_type: 'read_state:changed', payload: { scope: 'channel', channel_id: room, is_read: true, last_read_message_id: newest } },
      },
    ]);
    // A control event reaches everyone: the other streams saw nothing before it.
    await post('/__local/notifications/event', { event_type: 'read_state:changed', payload: { scope: 'mark_all' } });
    for (const stream of [other, anonymous]) expect((await stream.events.read(1)).map((e) => (e.data as { payload: unknown }).payload)).toEqual([{ scope: 'mark_all' }]);
    for (const stream of [reader, other, anonymous]) stream.close();
  });

  test('drop ends every stream', async () => {
    const { ticket: t } = (await (await post('/api/v1/notifications/sse/ticket')).json()) as { ticket: string };
    const stream = await fetch(`${service.url}/api/v1/notifications/stream?ticket=${t}&v=1`);
    const events = eventReader(stream);
    await events.read(2);
    expect(await (await post('/__local/notifications/drop')).json()).toEqual({ dropped: 1 });
    expect(await events.read(1)).toEqual([]);
    expect(events.state.done).toBe(true);
  });
});
