import { localServiceFixture } from '../testing/service';
import { signInForAccessToken } from '../testing/signIn';

import { CORVESSA_ID } from './model';
import { SEEDED_PEOPLE, seededRoomId, SIGNED_IN_EMAIL } from './seed';

const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;
const room = seededRoomId;
const local = localServiceFixture();
const alex = local.client;
const as = local.as;

async function newest(roomId: string, limit = 50, repliesView = true) {
  const { body } = await alex.get(`/messages/${roomId}/history?limit=${limit}&direction=before&replies_view=${repliesView}`);
  return body.conversation.messages as { id: string; user_id: string; thread_root_id: string | null; reply_metadata?: { total_reply_count: number } }[];
}

const names = (rooms: { name: string }[]) => rooms.map((r) => r.name).sort();

describe('room list', () => {
  const dms = ['Corvessa', 'Jonas Berg', 'Jonas Berg, Priya Nair', 'Priya Nair'];
  const threads = ['Competitor pricing notes', 'Release notes draft'];
  test.each([
    ['all', 'all', ['design', 'general', ...dms, ...threads], ['launch-plan']],
    ['channels', 'all', ['design', 'general'], ['launch-plan']],
    ['dms', 'all', dms, []],
    ['threads', 'all', threads, []],
    ['all', 'unread', ['design', 'general', 'Jonas Berg', 'Priya Nair'], ['launch-plan']],
    ['channels', 'private', ['design'], []],
    ['channels', 'public', ['general'], ['launch-plan']],
    ['channels', 'archived', ['offsite-planning'], []],
    ['dms', 'external', [], []],
  ])('scope %s, filter %s', async (scope, filter, rooms, starred) => {
    const { status, body } = await alex.get(`/channels/list?scope=${scope}&filter=${filter}&limit=30`, { 'Cache-Control': 'no-cache', 'X-Force-Refresh': '1' });
    expect(status).toBe(200);
    expect(names(body.rooms)).toEqual([...rooms].sort());
    expect(names(body.starred)).toEqual(starred);
    expect(body).toMatchObject({ success: true, next_cursor: null, starred_next_cursor: null });
  });

  test('a list room carries its type, section, read position and last message', async () => {
    const { body } = await alex.get('/channels/list?scope=all');
    const general = body.rooms.find((r: { name: string }) => r.name === 'general');
    const latest = (await newest(room('general'))).at(-1)!;
    expect(general).toMatchObject({
      id: room('general'),
      type: 'CHANNEL',
      is_dm: false,
      system_key: 'channels',
      original_system_key: 'channels',
      ownership_level: 'OWNER',
      unread_count: 3,
      last_message_id: latest.id,
      last_message_preview: "I'll bring the speaker 🎶",
      last_message_sender_id: `user:${JONAS.userId}`,
    });
    const dm = body.rooms.find((r: { name: string }) => r.name === 'Priya Nair');
    expect(dm).toMatchObject({ type: 'DM', is_dm: true, canonical_name: `dm:${[ALEX.userId, PRIYA.userId].sort().join(':')}` });
    const thread = body.rooms.find((r: { name: string }) => r.name === 'Release notes draft');
    expect(thread).toMatchObject({ type: 'THREAD', system_key: 'private_threads', last_message_sender_id: `bot:${CORVESSA_ID}` });
  });

  test('pages follow next_cursor newest first, each room once', async () => {
    const all = (await alex.get('/channels/list?scope=all&limit=100')).body.rooms.map((r: { id: string }) => r.id);
    const walked: string[] = [];
    let cursor: string | null = null;
    do {
      const { body }: { body: { rooms: { id: string }[]; next_cursor: string | null; starred?: unknown } } = await alex.get(
        `/channels/list?scope=all&limit=2${cursor ? `&cursor=${cursor}` : ''}`,
      );
      expect(body.rooms.length).toBeLessThanOrEqual(2);
      if (cursor) expect(body.starred).toBeUndefined();
      walked.push(...body.rooms.map((r) => r.id));
      cursor = body.next_cursor;
    } while (cursor);
    expect(walked).toEqual(all);
  });

  test('starred rooms that do not fit the first page continue from the starred cursor', async () => {
    for (const key of ['general', 'design', 'dm-alex-priya']) {
      expect((await alex.put(`/channels_layout/preferences/${(await workspaceId())}/${room(key)}`, { section: 'starred' })).status).toBe(204);
    }
    const first = (await alex.get('/channels/list?scope=all&limit=2')).body;
    expect(first.starred).toHaveLength(2);
    expect(first.starred_next_cursor).toEqual(expect.any(String));
    expect(first.starred_next_cursor_key).toBe(first.starred[1].id);
    const rest = (await alex.get(`/channels/list?scope=all&limit=2&cursor=${first.starred_next_cursor}`)).body;
    expect(names([...first.starred, ...rest.rooms])).toEqual(['Priya Nair', 'design', 'general', 'launch-plan'].sort());
    expect(rest.next_cursor).toBeNull();
  });

  test.each([['scope=everything'], ['filter=mine'], ['cursor=not-a-cursor'], ['limit=0']])('%s is refused with 400', async (query) => {
    const { status, body } = await alex.get(`/channels/list?${query}`);
    expect(status).toBe(400);
    expect(body.code).toBe('bad_request');
  });
});

async function workspaceId(): Promise<string> {
  return (await alex.get(`/channels/${room('general')}/meta`)).body.meta.workspace_id;
}

describe('preferences', () => {
  test('archiving takes a room out of the list and into the archived filter; "none" puts it back', async () => {
    const path = `/channels_layout/preferences/${await workspaceId()}/${room('design')}`;
    await alex.put(path, { section: 'archives' });
    expect(names((await alex.get('/channels/list?scope=channels')).body.rooms)).toEqual(['general']);
    expect(names((await alex.get('/channels/list?scope=channels&filter=archived')).body.rooms)).toEqual(['design', 'offsite-planning']);
    expect((await alex.get(`/channels/${room('design')}/meta`)).body.meta).toMatchObject({ system_key: 'archives', is_archived_by_user: true });
    await alex.put(path, { section: 'none' });
    expect(names((await alex.get('/channels/list?scope=channels')).body.rooms)).toEqual(['design', 'general']);
  });

  test.each([
    ['an unknown section', 'ws', { section: 'favourites' }, 400],
    ['another workspace', 'other', { section: 'starred' }, 404],
  ])('%s is refused', async (_, ws, body, status) => {
    const id = ws === 'ws' ? await workspaceId() : '00000000-0000-4000-8000-000000000000';
    expect((await alex.put(`/channels_layout/preferences/${id}/${room('general')}`, body)).status).toBe(status);
  });
});

describe('room meta and access', () => {
  test("the meta of a room the person can see; refusals for others' rooms", async () => {
    const grace = await as('grace@example.com');
    expect((await alex.get(`/channels/${room('design')}/meta`)).body.meta).toMatchObject({
      id: room('design'),
      name: 'design',
      type: 'CHANNEL',
      is_member: true,
      replies_enabled: true,
      member_count: 3,
      membership_policy: 'SUBSCRIBERS_ONLY',
      channel_settings: { agent_settings: { default_agent: 'brontell-pro' } },
    });
    for (const [path, status, code] of [
      [`/channels/${room('design')}/meta`, 403, 'forbidden'],
      [`/channels/${room('dm-alex-priya')}/meta`, 403, 'forbidden'],
      [`/channels/${room('nowhere')}/meta`, 404, 'channel_not_found'],
      [`/channels/${room('design')}/members`, 403, 'forbidden'],
      [`/messages/${room('design')}/bookmarks/ids`, 403, 'forbidden'],
      [`/models/catalog?channel_id=${room('design')}`, 403, 'forbidden'],
    ] as const) {
      const answer = await grace.get(path);
      expect([path, answer.status, answer.body.code]).toEqual([path, status, code]);
    }
  });

  test('a team channel can be seen before joining, and read after', async () => {
    const grace = await as('grace@example.com');
    expect((await grace.get(`/channels/${room('launch-plan')}/meta`)).body.meta).toMatchObject({ is_member: false, can_join: true });
    expect((await grace.get(`/messages/${room('launch-plan')}/history?limit=5`)).status).toBe(403);
    expect((await grace.post(`/channels/${room('launch-plan')}/join`)).status).toBe(204);
    expect((await grace.get(`/messages/${room('launch-plan')}/history?limit=5`)).status).toBe(200);
    expect((await grace.post(`/channels/${room('design')}/join`)).status).toBe(403);
  });

  test('replies follow the default when unset: off below 5 members, on from 5, never in a DM', async () => {
    const meta = async (key: string) => (await alex.get(`/channels/${key}/meta`)).body.meta;
    const offsite = room('offsite-planning');
    expect((await meta(offsite)).replies_enabled).toBeNull();
    const rooms = (await (await fetch(`${local.url}/__local/chat/rooms`)).json()).rooms as { id: string; replies_enabled: boolean }[];
    expect(rooms.find((r) => r.id === offsite)!.replies_enabled).toBe(false);
    expect(rooms.find((r) => r.id === room('dm-alex-jonas-priya'))!.replies_enabled).toBe(false);
  });
});

describe('members by ids', () => {
  const byIds = (ids: unknown) => alex.post(`/channels/${room('design')}/members/by-ids`, { ids });

  test('members come keyed by the ids asked; others, unknown and non-UUID ids are left out', async () => {
    const { status, body } = await byIds([ALEX.userId, PRIYA.userId.toUpperCase(), JONAS.userId, CORVESSA_ID, 'not-a-uuid']);
    expect(status).toBe(200);
    expect(Object.keys(body.members).sort()).toEqual([ALEX.userId, PRIYA.userId.toUpperCase(), CORVESSA_ID].sort());
    expect(body.members[ALEX.userId]).toMatchObject({ user_id: ALEX.userId, name: 'Alex Rivera', email: ALEX.email, role: 'ADMIN' });
    expect(body.members[CORVESSA_ID]).toMatchObject({ name: 'Corvessa', is_agent: true });
  });

  test.each([
    ['100 ids', Array.from({ length: 100 }, (_, i) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`), 200],
    ['101 ids', Array.from({ length: 101 }, (_, i) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`), 400],
    ['ids that are not a list', 'abc', 400],
    ['ids that are not text', [1, 2], 400],
  ])('%s: %i', async (_, ids, status) => {
    expect((await byIds(ids)).status).toBe(status);
  });
});

describe('writing messages', () => {
  test('delete takes message_id as a query parameter, answers 204 and the message is gone', async () => {
    const mine = (await newest(room('general'))).filter((m) => m.user_id === ALEX.userId && !m.reply_metadata).at(-1)!;
    const res = await fetch(`${local.url}/api/v1/messages/${room('general')}/delete?message_id=${mine.id}`, {
      method: 'DELETE',
      headers: { Authorization: `Bearer ${await signInForAccessToken(local.url, SIGNED_IN_EMAIL)}` },
    });
    expect(res.status).toBe(204);
    expect((await newest(room('general'))).map((m) => m.id)).not.toContain(mine.id);
    expect((await alex.get(`/messages/${room('general')}/${mine.id}`)).status).toBe(404);
  });

  test.each([
    ['without message_id', '', 400],
    ['of an unknown message', '?message_id=01a00000-0000-7000-8000-000000000000', 404],
  ])('delete %s: %i', async (_, query, status) => {
    expect((await alex.delete(`/messages/${room('general')}/delete${query}`)).status).toBe(status);
  });

  test("a colleague's message cannot be deleted or edited by a plain member", async () => {
    const priya = await as(PRIYA.email);
    const jonasMessage = (await newest(room('launch-plan'))).find((m) => m.user_id === JONAS.userId)!;
    expect((await priya.delete(`/messages/${room('launch-plan')}/delete?message_id=${jonasMessage.id}`)).status).toBe(403);
    expect((await priya.patch(`/messages/${room('launch-plan')}/edit/${jonasMessage.id}`, { message_text: 'x' })).status).toBe(403);
    expect((await priya.get(`/messages/${room('launch-plan')}/messages/${jonasMessage.id}/permissions`)).body).toEqual({ can_edit: false, can_delete: false });
  });

  test('deleting a thread root with replies leaves a tombstone that still anchors the thread', async () => {
    const root = (await newest(room('design'))).find((m) => m.reply_metadata?.total_reply_count === 3)!;
    const priya = await as(PRIYA.email);
    expect((await priya.delete(`/messages/${room('design')}/delete?message_id=${root.id}`)).status).toBe(204);
    const after = (await newest(room('design'))).find((m) => m.id === root.id);
    expect(after).toMatchObject({ is_deleted: true, content: [] });
    expect((await alex.get(`/messages/${room('design')}/replies/${root.id}/history?limit=50`)).body.conversation.messages).toHaveLength(3);
  });

  test('an edit replaces the text and sets edited_at; an empty text is refused', async () => {
    const mine = (await newest(room('general'))).filter((m) => m.user_id === ALEX.userId).at(-1)!;
    expect((await alex.patch(`/messages/${room('general')}/edit/${mine.id}`, { message_text: '' })).status).toBe(400);
    expect((await alex.patch(`/messages/${room('general')}/edit/${mine.id}`, { message_text: 'Drinks moved to 18:00', existing_attachments: [], file_paths: [] })).status).toBe(204);
    const { message } = (await alex.get(`/messages/${room('general')}/${mine.id}`)).body;
    expect(message.content[0].text).toBe('Drinks moved to 18:00');
    expect(Date.parse(message.edited_at)).toBeGreaterThan(Date.parse(message.timestamp));
  });

  test('reactions answer the whole map and a time with microseconds that only rises', async () => {
    const target = (await newest(room('general'))).at(-1)!;
    const path = `/messages/${room('general')}/${target.id}/reactions`;
    const added = (await alex.post(path, { emoji: '🎉', action: 'add' })).body;
    expect(added.reactions).toEqual({ '🎉': { count: 1, users: [ALEX.userId] } });
    expect(added.timestamp).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$/);
    const removed = (await alex.post(path, { emoji: '🎉', action: 'remove' })).body;
    expect(removed.reactions).toEqual({});
    expect(removed.timestamp > added.timestamp).toBe(true);
    expect((await alex.post(path, { emoji: '🎉', action: 'toggle' })).status).toBe(400);
  });

  test('bookmarks: add, list by scope, ids per room, remove', async () => {
    const [target] = await newest(room('dm-alex-priya'), 1);
    expect((await alex.post(`/messages/${room('dm-alex-priya')}/${target.id}/bookmark`)).status).toBe(204);
    expect((await alex.get(`/messages/${room('dm-alex-priya')}/bookmarks/ids`)).body).toEqual({ message_ids: [target.id] });
    const dms = (await alex.get('/messages/bookmarks?scope=dms')).body;
    expect(dms).toMatchObject({ has_more: false, next_cursor: null, bookmarks: [{ message_id: target.id, message: { id: target.id } }] });
    expect((await alex.get('/messages/bookmarks?scope=channels')).body.bookmarks).toEqual([]);
    expect((await alex.delete(`/messages/${room('dm-alex-priya')}/${target.id}/bookmark`)).status).toBe(204);
    expect((await alex.get('/messages/bookmarks')).body.bookmarks).toEqual([]);
  });
});

describe('read positions', () => {
  test('mark unread moves the position to the message before and answers it', async () => {
    const messages = await newest(room('general'));
    const target = messages.at(-3)!;
    const { status, body } = await alex.post(`/channels/${room('general')}/last_read_message/unread`, { message_id: target.id });
    expect(status).toBe(200);
    expect(body.last_read_message_id).toBe(messages.at(-4)!.id);
    expect((await alex.get(`/channels/${room('general')}/meta`)).body.meta.last_read_message_id).toBe(messages.at(-4)!.id);
  });

  test('marking the first message unread answers null', async () => {
    const { body } = await alex.get(`/messages/${room('general')}/history?limit=1&direction=after&anchor_message_id=00000000-0000-7000-8000-000000000000&replies_view=true`);
    const first = body.conversation.messages[0].id;
    expect((await alex.post(`/channels/${room('general')}/last_read_message/unread`, { message_id: first })).body.last_read_message_id).toBeNull();
  });

  test('a read write only moves forward', async () => {
    const messages = await newest(room('general'));
    const path = `/channels/${room('general')}/last_read_message`;
    expect((await alex.post(path, { message_id: messages.at(-1)!.id })).body.last_read_message_id).toBe(messages.at(-1)!.id);
    expect((await alex.post(path, { message_id: messages[0].id })).body.last_read_message_id).toBe(messages.at(-1)!.id);
    expect((await alex.get('/channels/list?scope=channels&filter=unread')).body.rooms.map((r: { name: string }) => r.name)).toEqual(['design']);
  });

  test("a thread's read position and its unread mark", async () => {
    const root = (await newest(room('design'))).find((m) => m.reply_metadata?.total_reply_count === 4)!;
    const replies = (await alex.get(`/messages/${room('design')}/replies/${root.id}/history?limit=50`)).body.conversation.messages as { id: string }[];
    const base = `/channels/${room('design')}/replies/${root.id}/last_read_message`;
    expect((await alex.post(base, { message_id: replies[3].id })).body.last_read_message_id).toBe(replies[3].id);
    expect((await alex.post(`${base}/unread`, { message_id: replies[2].id })).body.last_read_message_id).toBe(replies[1].id);
    const other = (await newest(room('design'))).find((m) => m.id !== root.id)!;
    expect((await alex.post(base, { message_id: other.id })).status).toBe(400);
  });
});

describe('unread counts', () => {
  const unreadRooms = async () => names((await alex.get('/channels/list?scope=all&filter=unread')).body.rooms);
  const counts = async () => (await alex.get('/notifications/unread_count')).body;

  test('the record agrees with the unread list, and a read write takes the room out of both', async () => {
    const before = await counts();
    const listed = await unreadRooms();
    const byName = new Map((await alex.get('/channels/list?scope=all')).body.rooms.map((r: { id: string; name: string }) => [r.id, r.name]));
    expect(Object.keys(before.unread_msg_count_by_channel).map((id) => byName.get(id)).sort()).toEqual(listed);
    const sum = (record: Record<string, number>) => Object.values(record).reduce((a, b) => a + b, 0);
    expect(before.unread_dm_msg_count + before.unread_channels_msg_count + before.unread_threads_msg_count).toBe(sum(before.unread_msg_count_by_channel));
    expect(before.unread_count_global).toBe(sum(before.unread_by_channel));
    expect(before.msg_counts_complete).toBe(true);

    const dm = room('dm-alex-priya');
    const unreadInDm = before.unread_msg_count_by_channel[dm];
    expect(unreadInDm).toBeGreaterThan(0);
    const newestId = (await newest(dm)).at(-1)!.id;
    await alex.post(`/channels/${dm}/last_read_message`, { message_id: newestId });
    const after = await counts();
    expect(after.unread_msg_count_by_channel[dm]).toBeUndefined();
    expect(after.unread_by_channel[dm]).toBeUndefined();
    expect(after.unread_dm_msg_count).toBe(before.unread_dm_msg_count - unreadInDm);
    expect(after.unread_count_global).toBe(before.unread_count_global - before.unread_by_channel[dm]);
    expect(await unreadRooms()).not.toContain('Priya Nair');

    // Marking the newest message unread again brings back exactly one.
    await alex.post(`/channels/${dm}/last_read_message/unread`, { message_id: newestId });
    expect((await counts()).unread_msg_count_by_channel[dm]).toBe(1);
    expect(await unreadRooms()).toContain('Priya Nair');
  });

  test('the read writes are recorded, and a position can be set outright', async () => {
    const general = room('general');
    const ids = (await newest(general)).map((m) => m.id);
    await fetch(`${local.url}/__local/chat/read-writes`, { method: 'DELETE' });
    await alex.post(`/channels/${general}/last_read_message`, { message_id: ids.at(-1) });
    const { writes } = await (await fetch(`${local.url}/__local/chat/read-writes`)).json();
    expect(writes).toEqual([expect.objectContaining({ room_id: general, thread_root_id: null, message_id: ids.at(-1), unread: false, position: ids.at(-1) })]);

    const set = (messageId: string | null) =>
      fetch(`${local.url}/__local/chat/rooms/${general}/read-position`, { method: 'POST', body: JSON.stringify({ email: SIGNED_IN_EMAIL, message_id: messageId }) });
    expect((await set(null)).status).toBe(200);
    expect((await alex.get(`/channels/${general}/meta`)).body.meta.last_read_message_id).toBeNull();
    expect((await counts()).unread_msg_count_by_channel[general]).toBeGreaterThanOrEqual(ids.filter((_, i) => i > 0).length / 2);
    expect(await unreadRooms()).toContain('general');
    expect((await set('not-a-message')).status).toBe(400);
  });
});

describe('replies layout', () => {
  test('followed threads, newest activity first, paged by before_reply_root_id; unfollowing drops one', async () => {
    const all = (await alex.get('/replies_layout?limit=50')).body;
    expect(all.success).toBe(true);
    const ids = all.threads.map((t: { reply_root_id: string }) => t.reply_root_id);
    expect(ids.length).toBeGreaterThanOrEqual(5);
    const activity = all.threads.map((t: { reply_metadata: { last_activity_at: string } }) => t.reply_metadata.last_activity_at);
    expect(activity).toEqual([...activity].sort().reverse());
    const first = all.threads[0];
    expect(first).toMatchObject({ channel_type: 'channel', root_message: { id: first.reply_root_id }, reply_membership: { notification_level: 'FOLLOWING' } });
    expect(first.root_message.reply_metadata).toBeUndefined();
    expect(first.latest_messages.length).toBeLessThanOrEqual(3);

    const one = (await alex.get('/replies_layout?limit=2')).body;
    const two = (await alex.get(`/replies_layout?limit=2&before_reply_root_id=${one.next_before_reply_root_id}`)).body;
    expect([...one.threads, ...two.threads].map((t: { reply_root_id: string }) => t.reply_root_id)).toEqual(ids.slice(0, 4));

    const { channel_id, reply_root_id } = all.threads[1];
    expect((await alex.patch(`/channels/${channel_id}/replies/${reply_root_id}/notification`, { notification_level: 'MUTED' })).status).toBe(204);
    expect((await alex.get('/replies_layout?limit=50')).body.threads.map((t: { reply_root_id: string }) => t.reply_root_id)).not.toContain(reply_root_id);
  });
});

test('the model catalog for the workspace', async () => {
  const levels = ['adaptive', 'low', 'medium', 'high', 'xhigh', 'max'].map((l) => `reasoning_level=${l}`).join('&');
  const { status, body } = await alex.get(`/models/catalog?${levels}&workspace_id=${await workspaceId()}`);
  expect(status).toBe(200);
  expect(body.model_catalog).toMatchObject({ default: 'brontell-pro', options: expect.arrayContaining([expect.objectContaining({ value: 'brontell-pro', kind: 'auto' })]) });
  expect((await alex.get('/models/catalog?reasoning_level=extreme')).status).toBe(400);
});

describe('creating and finding rooms', () => {
  test('a channel with a first message is listed first; a bad name is refused', async () => {
    const created = await alex.post('/channels', { message: 'Kick-off notes', name: 'press', is_thread: false, visibility: 'WORKSPACE', membership_policy: 'SUBSCRIBERS_ONLY' });
    expect(created.status).toBe(200);
    expect(created.body).toMatchObject({ name: 'press', type: 'CHANNEL', is_member: true, ownership_level: 'OWNER', visibility: 'WORKSPACE' });
    expect((await alex.get('/channels/list?scope=channels')).body.rooms[0]).toMatchObject({ id: created.body.id, last_message_preview: 'Kick-off notes' });
    expect((await alex.post('/channels', { name: 'x'.repeat(31) })).status).toBe(400);
    expect((await alex.post('/channels', { name: 'press', visibility: 'EVERYONE' })).status).toBe(400);
  });

  test('a DM is found by its people, in any order, and creating it again gives the same room', async () => {
    expect((await alex.post('/channels/find-dm', { user_ids: [PRIYA.userId] })).body).toEqual({ exists: true, channel_id: room('dm-alex-priya') });
    expect((await alex.post('/channels/find-dm', { user_ids: [PRIYA.userId, JONAS.userId] })).body.channel_id).toBe(room('dm-alex-jonas-priya'));
    expect((await alex.post('/channels/find-dm', { user_ids: [CORVESSA_ID] })).body).toEqual({ exists: true, channel_id: room('dm-alex-agent') });
    expect((await alex.post('/channels', { dm_user_ids: [JONAS.userId] })).body.id).toBe(room('dm-alex-jonas'));
    expect((await alex.post('/channels/find-dm', { user_ids: ['not-a-person'] })).status).toBe(400);
  });

  test('the landing thread and DM are kept per person until used, and stay out of the lists', async () => {
    const thread = (await alex.put('/channels/landing-thread')).body;
    expect(thread).toMatchObject({ channel_id: thread.id, type: 'LANDING_THREAD', name: 'Untitled New Thread' });
    expect((await alex.put('/channels/landing-thread')).body.id).toBe(thread.id);
    const dm = (await alex.put('/channels/landing-dm')).body;
    expect(dm).toMatchObject({ type: 'LANDING_DM', name: 'Untitled New Message' });
    const listed = (await alex.get('/channels/list?scope=all&limit=100')).body.rooms.map((r: { id: string }) => r.id);
    expect(listed).not.toContain(thread.id);
    expect(listed).not.toContain(dm.id);
  });
});

describe('managing members', () => {
  test('a member added in a batch can read; roles change; a removed member is refused again', async () => {
    const grace = await as('grace@example.com');
    const design = room('design');
    const batch = await alex.post(`/channels/${design}/members/batch`, { members: [{ email: 'grace@example.com', role: 'MEMBER' }, { email: 'new@elsewhere.test' }, { email: ALEX.email }] });
    expect(batch.body).toMatchObject({ added_count: 1, invited_count: 1, error_count: 1 });
    expect((await grace.get(`/messages/${design}/history?limit=5`)).status).toBe(200);
    const graceId = (await grace.get(`/channels/${design}/members/search?q=grace`)).body.members[0].user_id;
    expect((await grace.patch(`/channels/${design}/members/${ALEX.userId}`, { role: 'GUEST' })).status).toBe(403);
    expect((await alex.patch(`/channels/${design}/members/${graceId}`, { role: 'ADMIN' })).status).toBe(204);
    expect((await alex.post(`/channels/${design}/members/by-ids`, { ids: [graceId] })).body.members[graceId].role).toBe('ADMIN');
    expect((await alex.post(`/channels/${design}/invitations/cancel`, { email: 'new@elsewhere.test' })).status).toBe(204);
    expect((await alex.delete(`/channels/${design}/members/${graceId}`)).status).toBe(204);
    expect((await grace.get(`/messages/${design}/history?limit=5`)).status).toBe(403);
  });

  test('the only owner cannot leave; leaving the team channel takes it out of the list', async () => {
    const priya = await as(PRIYA.email);
    expect((await priya.get(`/channels/${room('design')}/members/can-leave`)).body).toEqual({ can_leave: false, reason: 'sole_owner' });
    expect((await alex.delete(`/channels/${room('general')}/members/${ALEX.userId}`)).status).toBe(204);
    expect(names((await alex.get('/channels/list?scope=channels')).body.rooms)).toEqual(['design']);
    expect((await alex.post(`/channels/${room('general')}/join`)).status).toBe(204);
    expect(names((await alex.get('/channels/list?scope=channels')).body.rooms)).toEqual(['design', 'general']);
  });
});

test('a meta update changes the fields it names, or nothing when one is refused', async () => {
  const path = `/channels/${room('design')}/meta`;
  expect((await alex.put(path, { name: 'design-system', replies_enabled: null })).status).toBe(204);
  expect((await alex.get(path)).body.meta).toMatchObject({ name: 'design-system', replies_enabled: null });
  expect((await alex.put(path, { name: 'brand', visibility: 'EVERYONE' })).status).toBe(400);
  expect((await alex.get(path)).body.meta.name).toBe('design-system');
  const grace = await as('grace@example.com');
  expect((await grace.put(`/channels/${room('general')}/meta`, { name: 'mine' })).status).toBe(403);
});
