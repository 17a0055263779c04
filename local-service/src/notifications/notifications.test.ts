import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { openGateway, type GatewayClient } from '../testing/gatewayClient';
import { signInForAccessToken } from '../testing/signIn';
import { chatStreamKey } from '../chat/gateway';
import { SEEDED_PEOPLE, seededRoomId } from '../chat/seed';

import { NOTIFICATION_PAGE_SIZE } from './routes';

let service: LocalService;
const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;
const GENERAL = seededRoomId('general');
const KEY = chatStreamKey(GENERAL);
const open: GatewayClient[] = [];
let alex: ChatClient;
let priya: ChatClient;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  alex = chatClient(service.url, await signInForAccessToken(service.url, ALEX.email));
  priya = chatClient(service.url, await signInForAccessToken(service.url, PRIYA.email));
});
afterEach(async () => {
  await Promise.all(open.splice(0).map((c) => c.close()));
});

async function socketOf(email: string): Promise<GatewayClient> {
  const client = await openGateway(service.url, await signInForAccessToken(service.url, email));
  open.push(client);
  client.send('subscribe', { stream_key: KEY });
  return client;
}

let sends = 0;
/** Sends as the person on the room's stream and waits until it is stored. */
async function say(client: GatewayClient, message: string, threadRootId: string | null = null): Promise<string> {
  sends += 1;
  const id = `send-${sends}`;
  client.command(KEY, 'send_message', { message, original_message_id: id, send_request_id: id, thread_root_id: threadRootId });
  const accepted = await client.until((c) => c.events(KEY).find((e) => e.event === 'message_accepted' && e.original_message_id === id), 'acceptance');
  return accepted.message_id as string;
}

const mention = (person: { name: string; userId: string }) => `{@}[${person.name}](mention://${person.userId})`;

const list = async (client: ChatClient, query = '') => (await client.get(`/notifications${query}`)).body as { notifications: any[]; next_cursor: string | null };
const counts = async (client: ChatClient) => (await client.get('/notifications/unread_count')).body;

test('a mention, a reply and a reaction make notifications for the person concerned, newest first', async () => {
  const pSocket = await socketOf(PRIYA.email);
  const aSocket = await socketOf(ALEX.email);
  const before = await counts(alex);
  const root = await say(aSocket, 'Plan for Friday');
  await say(pSocket, `${mention(ALEX)} can you check the deck?`);
  await say(pSocket, 'Looks fine', root);
  expect((await priya.post(`/messages/${GENERAL}/${root}/reactions`, { emoji: '👍', action: 'add' })).status).toBe(200);

  const { notifications } = await list(alex);
  expect(notifications.map((n) => n.type)).toEqual(['REACTION', 'THREAD_REPLY', 'MENTION']);
  const [reaction, reply, mentioned] = notifications;
  expect(mentioned).toMatchObject({
    entity_id: GENERAL,
    entity_type: 'channel',
    user_id: ALEX.userId,
    is_read: false,
    meta: { mentioner_id: PRIYA.userId, mentioner_name: PRIYA.name, channel_type: 'CHANNEL', thread_root_id: null },
  });
  expect(reply).toMatchObject({ meta: { thread_root_id: root, thread_root_preview: 'Plan for Friday', unread_count: 1, distinct_sender_count: 1 } });
  expect(reaction).toMatchObject({ meta: { message_id: root, emoji: '👍', emojis: ['👍'], distinct_reactor_count: 1, reactors: [{ user_id: PRIYA.userId }] } });
  // Priya wrote all of it: nothing for her.
  expect((await list(priya)).notifications).toEqual([]);

  // The badge counts the new mention, reply and reaction.
  const after = await counts(alex);
  expect(after.unread_count_global).toBe(before.unread_count_global + 3);
  expect(after.unread_by_channel[GENERAL]).toBe((before.unread_by_channel[GENERAL] ?? 0) + 3);
});

test('replies in one thread group while unread; marks read and unread; the unread filter', async () => {
  const pSocket = await socketOf(PRIYA.email);
  const aSocket = await socketOf(ALEX.email);
  const jSocket = await socketOf(JONAS.email);
  const root = await say(aSocket, 'Thread start');
  await say(pSocket, 'one', root);
  await say(jSocket, 'two', root);
  await say(pSocket, 'three', root);
  const [reply] = (await list(alex, '?types=THREAD_REPLY')).notifications;
  expect(reply.meta).toMatchObject({ unread_count: 3, distinct_sender_count: 2, senders: [{ user_id: PRIYA.userId }, { user_id: JONAS.userId }] });
  expect(reply.message).toBe('three');

  const base = await counts(alex);
  expect((await alex.patch(`/notifications/${reply.id}/read`)).body).toEqual({ notification_id: reply.id });
  expect((await list(alex, '?is_read=false&types=THREAD_REPLY')).notifications).toEqual([]);
  expect((await list(alex, '?types=THREAD_REPLY')).notifications[0]).toMatchObject({ is_read: true, meta: { unread_count: 0 } });
  expect((await counts(alex)).unread_count_global).toBe(base.unread_count_global - 1);

  expect((await alex.patch(`/notifications/${reply.id}/unread`)).body).toEqual({ notification_id: reply.id, unread_count: 1 });
  expect((await list(alex, '?is_read=false')).notifications.map((n) => n.id)).toContain(reply.id);
  expect((await alex.patch('/notifications/nope/read')).status).toBe(404);
});

test('a mention marked read no longer counts as an unread mention of the room', async () => {
  const pSocket = await socketOf(PRIYA.email);
  await say(pSocket, `${mention(ALEX)} ping`);
  const before = await counts(alex);
  const [n] = (await list(alex)).notifications;
  await alex.patch(`/notifications/${n.id}/read`);
  const after = await counts(alex);
  expect(after.unread_mention_count_by_channel[GENERAL] ?? 0).toBe((before.unread_mention_count_by_channel[GENERAL] ?? 0) - 1);
  expect(after.unread_count_global).toBe(before.unread_count_global - 1);
  // The room list shows the same.
  const room = (await alex.get('/channels/list?scope=all&limit=30')).body.rooms.find((r: { id: string }) => r.id === GENERAL);
  expect(room.unread_mention_count).toBe(after.unread_mention_count_by_channel[GENERAL] ?? 0);
});

test('reading the room reads its mentions; mark all read per room and in all; deletes', async () => {
  const pSocket = await socketOf(PRIYA.email);
  const aSocket = await socketOf(ALEX.email);
  const ping = await say(pSocket, `${mention(ALEX)} hello`);
  expect((await alex.post(`/channels/${GENERAL}/last_read_message`, { message_id: ping })).status).toBe(200);
  expect((await list(alex)).notifications[0]).toMatchObject({ type: 'MENTION', is_read: true });

  // Reading the thread reads its reply row.
  const started = await say(aSocket, 'question');
  const answer = await say(pSocket, 'answer', started);
  expect((await list(alex, '?types=THREAD_REPLY')).notifications[0]).toMatchObject({ is_read: false, meta: { unread_count: 1 } });
  expect((await alex.post(`/channels/${GENERAL}/replies/${started}/last_read_message`, { message_id: answer })).status).toBe(200);
  expect((await list(alex, '?types=THREAD_REPLY')).notifications[0]).toMatchObject({ is_read: true, meta: { unread_count: 0 } });

  const root = await say(aSocket, 'root');
  await say(pSocket, 'reply', root);
  await priya.post(`/messages/${GENERAL}/${root}/reactions`, { emoji: '🎉', action: 'add' });
  expect((await list(alex, '?is_read=false')).notifications).toHaveLength(2);
  await alex.patch(`/notifications/mark_all_read?channel_id=${GENERAL}`);
  expect((await list(alex, '?is_read=false')).notifications).toEqual([]);

  const all = (await list(alex)).notifications;
  expect((await alex.delete(`/notifications/${all[0].id}`)).status).toBe(200);
  expect((await list(alex)).notifications).toHaveLength(all.length - 1);
  await say(pSocket, `${mention(ALEX)} again`);
  await alex.delete('/notifications/delete_all');
  expect((await list(alex)).notifications.map((n) => n.message)).toEqual([`${mention(ALEX)} again`]);
});

test('pages of 20 follow the cursor to the end', async () => {
  const pSocket = await socketOf(PRIYA.email);
  const total = NOTIFICATION_PAGE_SIZE + 5;
  for (let i = 0; i < total; i += 1) await say(pSocket, `${mention(ALEX)} #${i}`);
  const first = await list(alex);
  expect(first.notifications).toHaveLength(NOTIFICATION_PAGE_SIZE);
  expect(first.next_cursor).toEqual(expect.any(String));
  const second = await list(alex, `?cursor=${encodeURIComponent(first.next_cursor!)}`);
  expect(second.notifications).toHaveLength(5);
  expect(second.next_cursor).toBeNull();
  const seen = [...first.notifications, ...second.notifications].map((n) => n.message);
  expect(new Set(seen).size).toBe(total);
  expect(seen[0]).toContain(`#${total - 1}`);
  expect((await alex.get('/notifications?cursor=garbage')).status).toBe(400);
});

test('notification settings: everyone may be notified by default; a schedule or the control route says otherwise', async () => {
  const settings = async () => (await fetch(`${service.url}/api/v1/users/me/notification-settings`, { headers: { Authorization: `Bearer ${await signInForAccessToken(service.url, ALEX.email)}` } })).json();
  const initial = await settings();
  expect(initial).toMatchObject({ schedule_enabled: false, timezone: null, can_notify_now: true });
  expect(initial.weekly_schedule).toHaveLength(7);
  const put = (body: unknown) => fetch(`${service.url}/__local/notifications/settings`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  // Turned off: a schedule with no enabled day.
  const off = [1, 2, 3, 4, 5, 6, 7].map((weekday) => ({ weekday, enabled: false, start_minute: 0, end_minute: 1440 }));
  expect((await put({ email: ALEX.email, settings: { schedule_enabled: true, timezone: 'Europe/Berlin', weekly_schedule: off } })).status).toBe(204);
  expect((await settings()).can_notify_now).toBe(false);
  await put({ email: ALEX.email, settings: { schedule_enabled: false } });
  expect((await settings()).can_notify_now).toBe(true);
  await put({ email: ALEX.email, can_notify_now: false });
  expect((await settings()).can_notify_now).toBe(false);
  expect((await put({ email: ALEX.email, settings: { timezone: 'Mars/Olympus' } })).status).toBe(400);
});

/** A person's notification stream, keeping the events it receives. */
async function streamOf(email: string) {
  const token = await signInForAccessToken(service.url, email);
  const { ticket } = await (await fetch(`${service.url}/api/v1/notifications/sse/ticket`, { method: 'POST', headers: { Authorization: `Bearer ${token}` } })).json();
  const controller = new AbortController();
  const res = await fetch(`${service.url}/api/v1/notifications/stream?ticket=${encodeURIComponent(ticket)}&v=1`, { signal: controller.signal });
  const events: { type: string; data: any }[] = [];
  const reader = res.body!.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  let wake: () => void = () => undefined;
  void (async () => {
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        buffer += decoder.decode(value, { stream: true });
        let end: number;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const type = /^event: (.*)$/m.exec(frame)?.[1] ?? '';
          const data = /^data: (.*)$/m.exec(frame)?.[1];
          events.push({ type, data: data ? JSON.parse(data) : undefined });
          wake();
        }
      }
    } catch {
      // aborted
    }
  })();
  const until = <T>(find: () => T | undefined): Promise<T> =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no such event among ${events.map((e) => e.type).join(', ')}`)), 5000);
      const check = () => {
        const found = find();
        if (found !== undefined) {
          clearTimeout(timer);
          resolve(found);
        } else wake = check;
      };
      check();
    });
  return { events, until, close: () => controller.abort() };
}

test("new notifications and read marks are told on the person's stream", async () => {
  const stream = await streamOf(ALEX.email);
  await stream.until(() => stream.events.find((e) => e.type === 'system:connected'));
  const pSocket = await socketOf(PRIYA.email);
  try {
    await say(pSocket, `${mention(ALEX)} look`);
    const created = await stream.until(() => stream.events.find((e) => e.type === 'notification:new'));
    expect(created.data).toMatchObject({ v: 1, type: 'event', event_type: 'notification:new', payload: { notification: { type: 'MENTION', user_id: ALEX.userId } } });
    const id = created.data.payload.notification.id;
    await alex.patch(`/notifications/${id}/read`);
    const marked = await stream.until(() => stream.events.find((e) => e.type === 'read_state:changed'));
    expect(marked.data.payload).toEqual({ scope: 'notification', notification_id: id, channel_id: GENERAL, is_read: true });
    await alex.patch('/notifications/mark_all_read');
    const all = await stream.until(() => stream.events.find((e) => e.type === 'read_state:changed' && e.data.payload.scope === 'mark_all'));
    expect(all.data.payload).toEqual({ scope: 'mark_all', is_read: true });
  } finally {
    stream.close();
  }
});
