import { startLocalService, type LocalService } from '../server';
import { chatClient } from '../testing/chatClient';
import { openGateway, type GatewayClient } from '../testing/gatewayClient';
import { signInForAccessToken } from '../testing/signIn';

import { chatStreamKey } from './gateway';
import { SEEDED_PEOPLE, seededRoomId } from './seed';

let service: LocalService;
const [ALEX, PRIYA] = SEEDED_PEOPLE;
const GENERAL = seededRoomId('general');
const KEY = chatStreamKey(GENERAL);
const open: GatewayClient[] = [];

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
});
afterEach(async () => {
  await Promise.all(open.splice(0).map((c) => c.close()));
});

const post = (path: string, body: unknown = {}) =>
  fetch(`${service.url}${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function socketOf(email?: string): Promise<GatewayClient> {
  const client = await openGateway(service.url, email ? await signInForAccessToken(service.url, email) : undefined);
  open.push(client);
  return client;
}

// Waits for the answer to a new ping: the gateway handles a socket's messages in order and writes in order, so
// everything sent to the socket before has arrived by then.
async function flush(client: GatewayClient): Promise<void> {
  const pongs = client.received.filter((m) => m.type === 'pong').length;
  client.send('ping');
  await client.until((c) => c.received.filter((m) => m.type === 'pong').length > pongs, 'pong');
}

async function subscribe(client: GatewayClient, key = KEY): Promise<void> {
  client.send('subscribe', { stream_key: key });
  await flush(client);
}

async function stored(roomId: string): Promise<{ id: string; content: { text: string }[]; original_message_id: string | null; thread_root_id: string | null }[]> {
  return (await (await fetch(`${service.url}/__local/chat/rooms/${roomId}/messages`)).json()).messages;
}

const named = (events: Record<string, any>[], name: string) => events.filter((e) => e.event === name);

describe('sending on a room stream', () => {
  test('a send is stored once however often it is retried; every subscriber, the sender too, gets it once, the sender an acceptance each time', async () => {
    const sender = await socketOf(ALEX.email);
    const other = await socketOf(PRIYA.email);
    await subscribe(sender);
    await subscribe(other);
    const args = { message: 'Agenda is in the doc', original_message_id: 'local-1', send_request_id: 'local-1', thread_root_id: null, is_broadcast: false };
    sender.command(KEY, 'send_message', args);
    sender.command(KEY, 'send_message', args);
    const accepted = await sender.until((c) => {
      const list = named(c.events(KEY), 'message_accepted');
      return list.length === 2 && list;
    }, 'two acceptances');
    const messages = (await stored(GENERAL)).filter((m) => m.content[0]?.text === 'Agenda is in the doc');
    expect(messages).toHaveLength(1);
    expect(messages[0].original_message_id).toBe('local-1');
    expect(accepted).toEqual([
      expect.objectContaining({ channel_id: GENERAL, original_message_id: 'local-1', send_request_id: 'local-1', message_id: messages[0].id }),
      expect.objectContaining({ original_message_id: 'local-1', message_id: messages[0].id }),
    ]);
    // The retry's answer repeats the stored message to the sender alone.
    const senderCopies = named(sender.events(KEY), 'new_message');
    expect(senderCopies.map((m) => m.id)).toEqual([messages[0].id, messages[0].id]);
    expect(senderCopies[0]).toMatchObject({ role: 'user', user_id: ALEX.userId, channel_id: GENERAL, original_message_id: 'local-1' });
    const seen = await other.until((c) => {
      const list = named(c.events(KEY), 'new_message');
      return list.length > 0 && list;
    }, 'the broadcast');
    await flush(other);
    expect(named(other.events(KEY), 'new_message')).toEqual(seen);
    expect(seen).toHaveLength(1);
    expect(named(other.events(KEY), 'message_accepted')).toEqual([]);
  });

  test('the stored message comes after the acceptance by default, before it when switched', async () => {
    const sender = await socketOf(ALEX.email);
    await subscribe(sender);
    sender.command(KEY, 'send_message', { message: 'one', original_message_id: 'a', send_request_id: 'a' });
    await post('/__local/chat/gateway', { message_accepted_first: false });
    sender.command(KEY, 'send_message', { message: 'two', original_message_id: 'b', send_request_id: 'b' });
    const order = await sender.until((c) => {
      const events = c.events(KEY).filter((e) => e.event === 'new_message' || e.event === 'message_accepted');
      return events.length === 4 && events.map((e) => e.event);
    }, 'both sends');
    expect(order).toEqual(['message_accepted', 'new_message', 'new_message', 'message_accepted']);
  });

  test('a reply in a thread is stored in it and the thread counters are announced', async () => {
    const sender = await socketOf(ALEX.email);
    await subscribe(sender);
    const root = (await stored(GENERAL)).filter((m) => !m.thread_root_id).at(-1)!;
    sender.command(KEY, 'send_message', { message: 'In the thread', original_message_id: 'r1', send_request_id: 'r1', thread_root_id: root.id });
    const update = await sender.until((c) => named(c.events(KEY), 'reply_metadata_update')[0], 'counters');
    const reply = named(sender.events(KEY), 'new_message')[0];
    expect(reply).toMatchObject({ thread_root_id: root.id, content: [{ text: 'In the thread' }] });
    expect(update).toMatchObject({ thread_root_id: root.id, channel_id: GENERAL, total_reply_count: expect.any(Number) });
  });
});

describe('typing', () => {
  test('typing started and stopped reach the others, not the typer', async () => {
    const typer = await socketOf(ALEX.email);
    const other = await socketOf(PRIYA.email);
    await subscribe(typer);
    await subscribe(other);
    typer.command(KEY, 'typing_started', { channel_id: GENERAL, thread_root_id: null });
    typer.command(KEY, 'typing_stopped', { channel_id: GENERAL, thread_root_id: null });
    const events = await other.until((c) => c.events(KEY).length === 2 && c.events(KEY), 'typing events');
    expect(events).toEqual([
      { event: 'typing_started', user_id: ALEX.userId, user_name: ALEX.name, timestamp: expect.any(String), channel_id: GENERAL, thread_root_id: null },
      { event: 'typing_stopped', user_id: ALEX.userId, channel_id: GENERAL, thread_root_id: null },
    ]);
    await flush(typer);
    expect(typer.events(KEY)).toEqual([]);
  });
});

describe('access and errors', () => {
  test.each([
    ['a person who is not a member', 'newcomer@example.com', seededRoomId('design')],
    ['a socket without a signed-in person', undefined, GENERAL],
    ['a room that does not exist', ALEX.email, '0190c0de-0000-7000-8000-000000000000'],
  ])('%s is refused the stream and its commands', async (_name, email, roomId) => {
    const client = await socketOf(email);
    const key = chatStreamKey(roomId);
    client.send('subscribe', { stream_key: key });
    client.command(key, 'send_message', { message: 'let me in', original_message_id: 'x', send_request_id: 'x' });
    const errors = await client.until((c) => c.errors().length === 2 && c.errors(), 'two refusals');
    expect(errors[0]).toEqual({ code: 'forbidden', message: 'Cannot subscribe: You have no access to this channel', details: { stream_key: key } });
    expect(errors[1]).toMatchObject({ code: 'forbidden', details: { stream_key: key, command: 'send_message', original_message_id: 'x' } });
    const subscriptions = (await (await fetch(`${service.url}/__local/realtime`)).json()).sockets.flatMap((s: { subscriptions: string[] }) => s.subscriptions);
    expect(subscriptions).not.toContain(key);
    if (roomId === seededRoomId('design')) expect((await stored(roomId)).some((m) => m.content[0]?.text === 'let me in')).toBe(false);
  });

  test.each([
    ['rate_limited', 'Rate limit exceeded: maximum 60 messages per minute.'],
    ['invalid_command', 'Invalid command: the service could not accept this request.'],
  ])('the switch refuses the next send with %s; nothing is stored and the send after it goes through', async (code, message) => {
    const sender = await socketOf(ALEX.email);
    await subscribe(sender);
    expect((await post('/__local/chat/gateway/errors', { code, command: 'send_message' })).status).toBe(200);
    sender.command(KEY, 'send_message', { message: 'first', original_message_id: 'm1', send_request_id: 'm1', thread_root_id: null });
    sender.command(KEY, 'send_message', { message: 'second', original_message_id: 'm2', send_request_id: 'm2', thread_root_id: null });
    await sender.until((c) => named(c.events(KEY), 'message_accepted').length === 1, 'the second send');
    expect(sender.errors()).toEqual([{ code, message, details: { stream_key: KEY, command: 'send_message', original_message_id: 'm1' } }]);
    const texts = (await stored(GENERAL)).map((m) => m.content[0]?.text);
    expect(texts).toContain('second');
    expect(texts).not.toContain('first');
  });

  test.each([
    ['a send without text', 'send_message', { message: '   ', original_message_id: 'e1' }, 'invalid_command'],
    ['a reply to a thread that does not exist', 'send_message', { message: 'hi', original_message_id: 'e2', thread_root_id: '0190c0de-0000-7000-8000-000000000000' }, 'not_found'],
    ['an unknown command', 'shout', {}, 'invalid_command'],
    ['a rerun of a message that does not exist', 'regenerate_message', { triggering_message_id: '0190c0de-0000-7000-8000-000000000000' }, 'not_found'],
  ])('%s is refused in the error form', async (_name, command, args, code) => {
    const sender = await socketOf(ALEX.email);
    await subscribe(sender);
    sender.command(KEY, command, args);
    const [error] = await sender.until((c) => c.errors().length > 0 && c.errors(), 'the error');
    expect(error).toMatchObject({ code, message: expect.any(String), details: { stream_key: KEY, command } });
  });

  test('someone who leaves the room hears no more of it, though still subscribed', async () => {
    const sender = await socketOf(ALEX.email);
    const priyaToken = await signInForAccessToken(service.url, PRIYA.email);
    const leaver = await openGateway(service.url, priyaToken);
    open.push(leaver);
    await subscribe(sender);
    await subscribe(leaver);
    expect((await chatClient(service.url, priyaToken).delete(`/channels/${GENERAL}/members/${PRIYA.userId}`)).status).toBe(204);
    sender.command(KEY, 'send_message', { message: 'after she left', original_message_id: 'l1', send_request_id: 'l1' });
    sender.command(KEY, 'typing_started', { channel_id: GENERAL, thread_root_id: null });
    await sender.until((c) => named(c.events(KEY), 'new_message').length === 1, 'the broadcast');
    await flush(leaver);
    expect(leaver.events(KEY)).toEqual([]);
  });

  test('the switch is a loopback control and checks its code', async () => {
    expect((await post('/__local/chat/gateway/errors', { code: 'teapot' })).status).toBe(400);
  });
});

describe('changes made over HTTP', () => {
  test('an edit, a reaction and a deletion are announced on the room stream', async () => {
    const token = await signInForAccessToken(service.url, ALEX.email);
    const api = chatClient(service.url, token);
    const watcher = await socketOf(PRIYA.email);
    const sender = await openGateway(service.url, token);
    open.push(sender);
    await subscribe(watcher);
    await subscribe(sender);
    sender.command(KEY, 'send_message', { message: 'Typo hre', original_message_id: 'h1', send_request_id: 'h1' });
    const message = await watcher.until((c) => named(c.events(KEY), 'new_message')[0], 'the message');

    expect((await api.patch(`/messages/${GENERAL}/edit/${message.id}`, { message_text: 'Typo here' })).status).toBe(204);
    expect((await api.post(`/messages/${GENERAL}/${message.id}/reactions`, { emoji: '👍', action: 'add' })).status).toBe(200);
    expect((await api.delete(`/messages/${GENERAL}/delete?message_id=${message.id}`)).status).toBe(204);
    const events = await watcher.until((c) => {
      const list = c.events(KEY).filter((e) => e.event !== 'new_message');
      return list.length === 3 && list;
    }, 'three announcements');
    expect(events).toEqual([
      { event: 'message_edited', channel_id: GENERAL, message_id: message.id, thread_root_id: null, content: [{ type: 'text', text: 'Typo here', stream_index: 0 }], edited_at: expect.any(String) },
      { event: 'reaction_update', channel_id: GENERAL, message_id: message.id, reactions: { '👍': { count: 1, users: [ALEX.userId] } }, timestamp: expect.stringMatching(/\.\d{6}\+00:00$/) },
      { event: 'message_deleted', channel_id: GENERAL, message_id: message.id, thread_root_id: null },
    ]);
  });
});

describe('a late reaction update', () => {
  test('goes out stamped before the message\'s last reaction change and changes nothing stored', async () => {
    const token = await signInForAccessToken(service.url, ALEX.email);
    const api = chatClient(service.url, token);
    const watcher = await socketOf(PRIYA.email);
    await subscribe(watcher);
    const target = (await stored(GENERAL))[0];
    const added = (await api.post(`/messages/${GENERAL}/${target.id}/reactions`, { emoji: '👍', action: 'add' })).body;
    const late = await post(`/__local/chat/rooms/${GENERAL}/messages/${target.id}/stale-reaction-update`, { earlier_by_ms: 5 });
    expect(late.status).toBe(200);
    const { timestamp } = await late.json();
    expect(Date.parse(added.timestamp) - Date.parse(timestamp)).toBe(5);
    const updates = await watcher.until((c) => {
      const list = named(c.events(KEY), 'reaction_update');
      return list.length === 2 && list;
    }, 'two reaction updates');
    expect(updates[1]).toEqual({ event: 'reaction_update', channel_id: GENERAL, message_id: target.id, reactions: {}, timestamp });
    expect(timestamp < added.timestamp).toBe(true);
    const after = (await stored(GENERAL)).find((m) => m.id === target.id) as unknown as { reactions: unknown };
    expect(after.reactions).toEqual({ '👍': { count: 1, users: [ALEX.userId] } });
    expect((await post(`/__local/chat/rooms/${GENERAL}/messages/nope/stale-reaction-update`)).status).toBe(404);
  });
});
