import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { signInForAccessToken } from '../testing/signIn';
import { SEEDED_PEOPLE, SIGNED_IN_EMAIL } from '../chat/seed';

let service: LocalService;
let alex: ChatClient;
const [, PRIYA] = SEEDED_PEOPLE;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  alex = await chatClient(service.url, await signInForAccessToken(service.url, SIGNED_IN_EMAIL));
});

async function seedRoom(count: number, every: number, marker: string, name = 'archive') {
  const res = await fetch(`${service.url}/__local/search/seed`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: SIGNED_IN_EMAIL, count, every, marker, name }),
  });
  return (await res.json()).room_id as string;
}

type MessageResult = { message_id: string; channel_id: string; snippet: string; author_name: string; thread_root_id: string };

describe('messages', () => {
  test('match ignoring case, newest first, paged by cursor to the end', async () => {
    const roomId = await seedRoom(45, 1, 'QuarterlyFigures');
    const seen: string[] = [];
    let cursor: string | null = '';
    let pages = 0;
    while (cursor !== null) {
      const { status, body } = await alex.get(`/search?contexts=messages&q=quarterlyfigures&limit=20${cursor ? `&cursor_messages=${cursor}` : ''}`);
      expect(status).toBe(200);
      expect(body.messages.status).toBe('ok');
      const results = body.messages.results as MessageResult[];
      seen.push(...results.map((r) => r.message_id));
      cursor = body.messages.next_cursor;
      pages += 1;
    }
    expect(pages).toBe(3);
    expect(seen).toHaveLength(45);
    expect(new Set(seen).size).toBe(45);
    expect([...seen].sort().reverse()).toEqual(seen);
    const first = (await alex.get('/search?contexts=messages&q=QUARTERLYFIGURES&limit=1')).body.messages.results[0];
    expect(first).toMatchObject({ result_type: 'message', channel_id: roomId, channel_name: 'archive', author_name: 'Alex Rivera', channel_type: 'CHANNEL' });
    expect(first.snippet).toContain('QuarterlyFigures');
  });

  test('the "in" and "from" filters narrow the rooms and authors; rooms one is not in are never searched', async () => {
    const a = await seedRoom(3, 1, 'zebrafish', 'alpha');
    await seedRoom(2, 1, 'zebrafish', 'beta');
    const inA = (await alex.get(`/search?contexts=messages&q=zebrafish&messages_in=${a}`)).body.messages.results as MessageResult[];
    expect(inA.map((r) => r.channel_id)).toEqual([a, a, a]);
    const fromPriya = (await alex.get(`/search?contexts=messages&q=zebrafish&messages_from=${PRIYA.userId}`)).body.messages.results;
    expect(fromPriya).toEqual([]);
    const priya = chatClient(service.url, await signInForAccessToken(service.url, PRIYA.email));
    expect((await priya.get('/search?contexts=messages&q=zebrafish')).body.messages.results).toEqual([]);
  });

  test('a thread reply carries its root; stored mentions are searched as their names', async () => {
    const { body } = await alex.get('/search?contexts=messages&q=open%20door');
    const reply = (body.messages.results as MessageResult[])[0];
    expect(reply.thread_root_id).not.toBe(reply.message_id);
    const mention = (await alex.get('/search?contexts=messages&q=%40corvessa%20draft')).body.messages.results as MessageResult[];
    expect(mention.length).toBeGreaterThan(0);
    expect(mention[0].snippet).not.toContain('mention://');
  });

  test('a bad cursor is refused', async () => {
    expect((await alex.get('/search?contexts=messages&q=x&cursor_messages=abc')).status).toBe(400);
  });
});

describe('chats and the other contexts', () => {
  test('rooms one belongs to by name, of a type; a one-letter name query is too short', async () => {
    await seedRoom(0, 0, '', 'quarterly-review');
    const { body } = await alex.get('/search?contexts=chats&q=QUARTERLY&chat_scope=MEMBER');
    expect(body.chats.results.map((c: { channel_name: string }) => c.channel_name)).toEqual(['quarterly-review']);
    const threads = (await alex.get('/search?contexts=chats&q=quarterly&chat_type=THREAD')).body.chats.results;
    expect(threads).toEqual([]);
    expect((await alex.get('/search?contexts=chats&q=q')).body.chats).toMatchObject({ status: 'degraded', reason: 'query_too_short' });
  });

  test('discovery can leave out the joined channels; every asked context answers under its own key', async () => {
    const all = (await alex.get('/search?contexts=chats&chat_scope=DISCOVER&limit=100')).body.chats.results as { is_member: boolean }[];
    const unjoined = (await alex.get('/search?contexts=chats&chat_scope=DISCOVER&chat_exclude_joined=true&limit=100')).body.chats.results as { is_member: boolean }[];
    expect(unjoined.every((c) => !c.is_member)).toBe(true);
    expect(unjoined.length).toBe(all.filter((c) => !c.is_member).length);
    const { body } = await alex.get('/search?contexts=messages,people,artifacts&q=priya');
    expect(Object.keys(body).sort()).toEqual(['artifacts', 'messages', 'people']);
    expect(body.people.results[0]).toMatchObject({ result_type: 'person', user_id: PRIYA.userId });
    expect(body.artifacts).toMatchObject({ status: 'ok', results: [] });
  });

  test('needs a signed-in person', async () => {
    const res = await fetch(`${service.url}/api/v1/search?contexts=messages&q=x`);
    expect(res.status).toBe(401);
  });
});
