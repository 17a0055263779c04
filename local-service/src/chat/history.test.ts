import { localServiceFixture } from '../testing/service';
import { signInForAccessToken } from '../testing/signIn';

import { timeOfId } from './ids';
import { seededRoomId, SIGNED_IN_EMAIL } from './seed';

const local = localServiceFixture();

const api = (token: string | undefined, path: string, init: RequestInit = {}) =>
  fetch(`${local.url}/api/v1${path}`, {
    ...init,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(init.headers as Record<string, string>) },
  });

async function seed(count: number, extra: Record<string, unknown> = {}): Promise<{ room_id: string; message_ids: string[] }> {
  const res = await fetch(`${local.url}/__local/chat/seed`, { method: 'POST', body: JSON.stringify({ room: 'paging', count, ...extra }) });
  expect(res.status).toBe(200);
  return res.json();
}

interface HistoryReply {
  conversation: { messages: { id: string; content: { text: string }[] }[]; next_before_message_id: string | null; next_after_message_id: string | null };
  next_before_message_id: string | null;
  next_after_message_id: string | null;
}

async function page(roomId: string, query: Record<string, string>): Promise<HistoryReply> {
  const q = new URLSearchParams({ limit: '50', include_deleted: 'false', replies_view: 'false', ...query });
  const res = await api(local.token, `/messages/${roomId}/history?${q}`);
  expect(res.status).toBe(200);
  return res.json();
}

const idsOf = (reply: HistoryReply) => reply.conversation.messages.map((m) => m.id);

describe('message history of a room of 120', () => {
  test('the first page is the 50 newest ascending; two pages back reach the start, each id once', async () => {
    const { room_id, message_ids } = await seed(120);
    expect(message_ids).toEqual([...message_ids].sort());
    const first = await page(room_id, { direction: 'before' });
    expect(idsOf(first)).toEqual(message_ids.slice(70));
    expect(first.conversation.next_after_message_id).toBeNull();
    expect(first.next_before_message_id).toBe(message_ids[70]);

    const seen = [...idsOf(first)];
    let cursor = first.conversation.next_before_message_id;
    const sizes = [];
    while (cursor) {
      const older = await page(room_id, { direction: 'before', anchor_message_id: cursor });
      sizes.push(older.conversation.messages.length);
      seen.unshift(...idsOf(older));
      cursor = older.conversation.next_before_message_id;
    }
    expect(sizes).toEqual([50, 20]);
    expect(seen).toEqual(message_ids);
  });

  test('"after" pages walk forward from the oldest to the end of history', async () => {
    const { room_id, message_ids } = await seed(120);
    const seen = [message_ids[0]];
    let cursor: string | null = message_ids[0];
    while (cursor) {
      const newer = await page(room_id, { direction: 'after', anchor_message_id: cursor });
      seen.push(...idsOf(newer));
      cursor = newer.conversation.next_after_message_id;
    }
    expect(seen).toEqual(message_ids);
  });

  test('"around" message 60 holds it and pages both ways without overlap or gaps', async () => {
    const { room_id, message_ids } = await seed(120);
    const target = message_ids[59];
    const around = await page(room_id, { direction: 'around', anchor_message_id: target });
    const ids = idsOf(around);
    expect(ids).toHaveLength(50);
    expect(ids).toContain(target);
    expect(around.conversation.messages[ids.indexOf(target)].content[0].text).toBe('Message 60');
    const older = await page(room_id, { direction: 'before', anchor_message_id: around.conversation.next_before_message_id! });
    const newer = await page(room_id, { direction: 'after', anchor_message_id: around.conversation.next_after_message_id! });
    expect(older.conversation.next_before_message_id).toBeNull();
    expect(newer.conversation.next_after_message_id).toBeNull();
    expect([...idsOf(older), ...ids, ...idsOf(newer)]).toEqual(message_ids);
    const { requests } = await (await fetch(`${local.url}/__local/requests`)).json();
    expect(requests.filter((r: { query: string }) => r.query.includes('direction=around'))).toEqual([
      expect.objectContaining({ method: 'GET', path: `/api/v1/messages/${room_id}/history`, status: 200, query: expect.stringContaining(`anchor_message_id=${target}`) }),
    ]);
  });

  test('an anchor in upper case pages like its lower-case form', async () => {
    const { room_id, message_ids } = await seed(120);
    const upper = await page(room_id, { direction: 'before', anchor_message_id: message_ids[70].toUpperCase() });
    expect(idsOf(upper)).toEqual(message_ids.slice(20, 70));
  });

  test('ids are version-7, lower case, and rise with the message time', async () => {
    const { room_id, message_ids } = await seed(120);
    const stored = (await (await fetch(`${local.url}/__local/chat/rooms/${room_id}/messages`)).json()).messages as { id: string; timestamp: string }[];
    for (const m of stored) {
      expect(m.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      expect(timeOfId(m.id)).toBe(Date.parse(m.timestamp));
    }
    expect(stored.map((m) => m.id)).toEqual(message_ids);
  });
});

test('a room seeded with markdown holds its kinds in turn, each text opened by its number', async () => {
  const { room_id } = await seed(20, { markdown: true });
  const texts = (await page(room_id, { direction: 'before' })).conversation.messages.map((m: { content: { text: string }[] }) => m.content[0].text);
  expect(texts[0].startsWith('Message 1\n')).toBe(true);
  expect(texts.some((t: string) => t.includes('```sql'))).toBe(true);
  expect(texts.some((t: string) => t.includes('|---|'))).toBe(true);
  expect(new Set(texts.map((t: string) => t.split('\n\n')[1])).size).toBe(10);
  const refused = await fetch(`${local.url}/__local/chat/seed`, { method: 'POST', body: JSON.stringify({ room: 'x', count: 1, markdown: 'yes' }) });
  expect(refused.status).toBe(400);
});

test('an empty room answers an empty page with no cursors', async () => {
  const { room_id } = await seed(0);
  const reply = await page(room_id, { direction: 'before' });
  expect(reply.conversation).toEqual({ messages: [], next_before_message_id: null, next_after_message_id: null });
});

test.each([
  ['limit=0', { limit: '0' }],
  ['limit=101', { limit: '101' }],
  ['limit=ten', { limit: 'ten' }],
  ['an unknown direction', { direction: 'sideways' }],
  ['"around" without an anchor', { direction: 'around' }],
  ['"after" without an anchor', { direction: 'after' }],
  ['replies_view=maybe', { replies_view: 'maybe' }],
])('a history request with %s is refused with 400', async (_, query) => {
  const { room_id } = await seed(3);
  const res = await api(local.token, `/messages/${room_id}/history?${new URLSearchParams({ direction: 'before', ...query })}`);
  expect(res.status).toBe(400);
  expect(await res.json()).toMatchObject({ code: 'bad_request', error: expect.any(String) });
});

describe('who may read a room', () => {
  test.each([
    ['no token', undefined, 'design', 401],
    ['a newcomer, in a members-only channel', 'grace@example.com', 'design', 403],
    ['a newcomer, in a DM of others', 'grace@example.com', 'dm-alex-priya', 403],
    ['a colleague, in a DM of others', 'jonas@northwind.studio', 'dm-alex-priya', 403],
    ['a newcomer, in a team channel not joined', 'grace@example.com', 'launch-plan', 403],
    ['a newcomer, in the channel the whole team is in', 'grace@example.com', 'general', 200],
    ['a member', SIGNED_IN_EMAIL, 'dm-alex-priya', 200],
    ['anyone, in a room that does not exist', SIGNED_IN_EMAIL, 'no-such-room', 404],
  ])('%s', async (_, email, roomKey, status) => {
    const token = email ? await signInForAccessToken(local.url, email) : undefined;
    const res = await api(token, `/messages/${seededRoomId(roomKey)}/history?limit=5`);
    expect(res.status).toBe(status);
    const body = await res.json();
    if (status === 200) expect(body.conversation.messages.length).toBeGreaterThan(0);
    else expect(body).toMatchObject({ error: expect.any(String), code: expect.any(String) });
  });
});

describe('replies', () => {
  const design = seededRoomId('design');

  test('with replies on the room shows thread roots and broadcast replies; off, every message', async () => {
    const on = await page(design, { replies_view: 'true', limit: '100' });
    const off = await page(design, { replies_view: 'false', limit: '100' });
    const replies = off.conversation.messages.filter((m) => !idsOf(on).includes(m.id));
    expect(replies.length).toBeGreaterThan(0);
    const texts = on.conversation.messages.map((m) => m.content[0]?.text);
    expect(texts).toContain('Going with the open door 🚪 Final art by Wednesday.');
  });

  test("a thread's history holds its replies and its root with the reader's membership", async () => {
    const on = await page(design, { replies_view: 'true', limit: '100' });
    const root = (on.conversation.messages as unknown as { id: string; reply_metadata?: { total_reply_count: number } }[]).find(
      (m) => m.reply_metadata?.total_reply_count === 4,
    )!;
    const res = await api(local.token, `/messages/${design}/replies/${root.id}/history?limit=50&include_deleted=false`);
    expect(res.status).toBe(200);
    const body = await res.json();
    expect(body.conversation.messages).toHaveLength(4);
    expect(body.conversation.messages.every((m: { thread_root_id: string }) => m.thread_root_id === root.id)).toBe(true);
    expect(body.conversation.reply_root_message).toMatchObject({
      id: root.id,
      reply_membership: { notification_level: 'FOLLOWING', last_read_message_id: body.conversation.messages[1].id },
    });
  });
});
