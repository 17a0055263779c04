import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { signInForAccessToken } from '../testing/signIn';

import { SEEDED_PEOPLE, SIGNED_IN_EMAIL } from './seed';

let service: LocalService;
let alex: ChatClient;
const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  alex = await chatClient(service.url, await signInForAccessToken(service.url, SIGNED_IN_EMAIL));
});

describe('people search', () => {
  test.each([
    ['a first name', 'priya', [PRIYA.email]],
    ['two words in any order', 'berg jonas', [JONAS.email]],
    ['part of an address', 'northwind.studio', [ALEX.email, PRIYA.email, JONAS.email]],
    ['never the agent', 'corvessa', []],
    ['nothing for an empty query', '', []],
  ])('%s', async (_name, q, emails) => {
    const { status, body } = await alex.get(`/search?contexts=people&q=${encodeURIComponent(q)}&people_status=ACTIVE,INVITED`);
    expect(status).toBe(200);
    expect(body.people.status).toBe('ok');
    expect(body.people.results.map((p: { email: string }) => p.email).sort()).toEqual([...emails].sort());
  });
});

describe('discovering channels', () => {
  test('lists the channels the user can find, joined or not, and pages them', async () => {
    const { body } = await alex.get('/search?contexts=chats&chat_scope=DISCOVER&limit=100');
    const channels = body.chats.results as { channel_name: string; is_member: boolean }[];
    expect(channels.length).toBeGreaterThan(0);
    expect(channels.every((c) => typeof c.is_member === 'boolean')).toBe(true);
    const first = await alex.get('/search?contexts=chats&chat_scope=DISCOVER&limit=1');
    expect(first.body.chats.results).toHaveLength(1);
    const second = await alex.get(`/search?contexts=chats&chat_scope=DISCOVER&limit=1&cursor_chats=${first.body.chats.next_cursor}`);
    expect(second.body.chats.results[0].channel_id).not.toBe(first.body.chats.results[0].channel_id);
  });
});

describe('mark all as read', () => {
  test('without a room it empties the unread count; with one it leaves the others', async () => {
    const before = await alex.get('/notifications/unread_count');
    const rooms = Object.keys(before.body.unread_msg_count_by_channel);
    expect(rooms.length).toBeGreaterThan(1);
    await alex.patch(`/notifications/mark_all_read?channel_id=${rooms[0]}`);
    expect(Object.keys((await alex.get('/notifications/unread_count')).body.unread_msg_count_by_channel)).toEqual(expect.arrayContaining(rooms.slice(1)));
    await alex.patch('/notifications/mark_all_read');
    const after = await alex.get('/notifications/unread_count');
    expect(after.body).toMatchObject({ unread_count_global: 0, unread_msg_count_by_channel: {} });
  });
});

describe('home seed', () => {
  test('pins channels for a person and mentions them in another', async () => {
    const reply = await fetch(`${service.url}/__local/chat/home-seed`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: ALEX.email, pinned: 3, mentions: 4 }),
    });
    const seeded = (await reply.json()) as { pinned_ids: string[]; mention_room_id: string };
    const list = await alex.get('/channels/list?scope=all&limit=30');
    expect(list.body.starred.map((r: { id: string }) => r.id)).toEqual(expect.arrayContaining(seeded.pinned_ids));
    const room = list.body.rooms.find((r: { id: string }) => r.id === seeded.mention_room_id);
    expect(room).toMatchObject({ unread_mention_count: 4, unread_count: 4 });
  });
});
