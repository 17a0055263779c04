import type { Router, RouteContext } from '../router';
import { BadRequest, readJson, sendJson } from '../http';
import { intParam, objectBody, signedIn, type ChatContext } from '../chat/guard';
import { CORVESSA_ID, type ChatMessage, type Room } from '../chat/model';
import type { ChatStore } from '../chat/store';
import { displayName } from '../chat/wire';

import { authorOf, plainTextOf, snippetOf } from './messages';

// GET /api/v1/search: messages of the rooms one belongs to, rooms by name and people, each context paged on its own
// and answered under its own key. Matching ignores case; cursors are offsets into the context's ordered matches.

const words = (text: string) => text.toLowerCase().split(/[^\p{L}\p{N}@.]+/u).filter(Boolean);
const csv = (value: string | null) => (value ?? '').split(',').map((s) => s.trim()).filter(Boolean);

function offsetOf(cursor: string | null, name: string): number {
  if (cursor === null || cursor === '') return 0;
  if (!/^\d+$/.test(cursor)) throw new BadRequest(`${name} is not a cursor of this search`);
  return Number(cursor);
}

function page<T>(all: T[], offset: number, limit: number) {
  const next = offset + limit < all.length ? String(offset + limit) : null;
  return { items: all.slice(offset, offset + limit), next };
}

const ok = (results: unknown[], next: string | null, truncated = false) => ({ status: 'ok', reason: null, results, next_cursor: next, truncated });

function chatType(room: Room): string {
  return room.kind;
}

// Rooms searched for messages: the person's own, or those of the "in" filter that they belong to.
function messageRooms(store: ChatStore, userId: string, only: string[]): Room[] {
  const rooms = only.length ? only.map((id) => store.rooms.get(id.toLowerCase())).filter((r): r is Room => !!r) : [...store.rooms.values()];
  return rooms.filter((room) => store.isMember(room, userId));
}

function searchMessages(store: ChatStore, userId: string, q: URLSearchParams, query: string, limit: number) {
  const text = query.toLowerCase();
  const from = new Set(csv(q.get('messages_from')));
  const matches: { room: Room; message: ChatMessage; text: string; lower: string }[] = [];
  for (const room of messageRooms(store, userId, csv(q.get('messages_in')))) {
    for (const message of room.messages.values()) {
      if (message.isDeleted || message.role === 'system') continue;
      if (from.size && !from.has(message.userId)) continue;
      const plain = plainTextOf(message);
      if (text && !plain.lower.includes(text)) continue;
      matches.push({ room, message, ...plain });
    }
  }
  // Newest first; ids are time-ordered across rooms.
  matches.sort((a, b) => (a.message.id < b.message.id ? 1 : a.message.id > b.message.id ? -1 : 0));
  const { items, next } = page(matches, offsetOf(q.get('cursor_messages'), 'cursor_messages'), limit);
  return ok(
    items.map(({ room, message, text: body, lower }) => ({
      result_type: 'message',
      channel_id: room.id,
      message_id: message.id,
      thread_root_id: message.threadRootId ?? message.id,
      created_at: new Date(message.at).toISOString(),
      author_id: message.userId,
      ...authorOf(store.person(message.userId)),
      snippet: snippetOf(body, lower, text),
      channel_name: displayName(store, room, userId),
      channel_type: chatType(room),
      member_count: store.memberIds(room).length,
      has_external_member: false,
    })),
    next,
  );
}

function searchChats(store: ChatStore, userId: string, q: URLSearchParams, query: string, limit: number) {
  const discover = q.get('chat_scope') === 'DISCOVER';
  const excludeJoined = q.get('chat_exclude_joined') === 'true';
  const type = q.get('chat_type');
  const text = query.toLowerCase();
  if (!discover && text && Array.from(text).length < 2) return { status: 'degraded', reason: 'query_too_short', results: [], next_cursor: null, truncated: false };
  const rooms = [...store.rooms.values()]
    .filter((room) => !room.landing)
    .filter((room) => (discover ? room.kind === 'CHANNEL' && store.canSee(room, userId) : store.isMember(room, userId)))
    .filter((room) => !(discover && excludeJoined && store.isMember(room, userId)))
    .filter((room) => !type || room.kind === type)
    .map((room) => ({ room, name: displayName(store, room, userId) }))
    .filter(({ name }) => !text || name.toLowerCase().includes(text))
    .sort((a, b) => a.name.localeCompare(b.name));
  const { items, next } = page(rooms, offsetOf(q.get('cursor_chats'), 'cursor_chats'), limit);
  return ok(
    items.map(({ room, name }) => ({
      result_type: 'channel',
      channel_id: room.id,
      channel_name: name,
      channel_type: chatType(room),
      member_count: store.memberIds(room).length,
      has_external_member: false,
      snippet: room.description ?? '',
      created_at: new Date(room.createdOn).toISOString(),
      is_member: store.isMember(room, userId),
      is_required: room.membershipPolicy === 'WORKSPACE_MEMBERSHIP',
    })),
    next,
  );
}

function searchPeople(store: ChatStore, q: URLSearchParams, query: string, limit: number) {
  const wanted = words(query);
  const exclude = q.get('people_exclude_channel_id');
  const excludedRoom = exclude ? store.rooms.get(exclude.toLowerCase()) : undefined;
  const results = store
    .people()
    .filter((p) => p.userId !== CORVESSA_ID)
    .filter((p) => !(excludedRoom && store.isMember(excludedRoom, p.userId)))
    .filter((p) => wanted.length > 0 && wanted.every((w) => words(`${p.name} ${p.email}`).some((v) => v.includes(w))))
    .slice(0, limit)
    .map((p) => ({ result_type: 'person', user_id: p.userId, name: p.name, email: p.email, handle: null, picture: null }));
  return ok(results, null);
}

export function registerSearchRoutes(router: Router, chat: ChatContext): void {
  router.get('/api/v1/search', (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    const q = ctx.url.searchParams;
    const contexts = csv(q.get('contexts'));
    const query = (q.get('q') ?? '').trim();
    const limit = intParam(q.get('limit'), 20, 1, 100, 'limit');
    const reply: Record<string, unknown> = {};
    if (contexts.includes('messages')) reply.messages = searchMessages(store, person.userId, q, query, limit);
    if (contexts.includes('chats')) reply.chats = searchChats(store, person.userId, q, query, limit);
    if (contexts.includes('people')) reply.people = searchPeople(store, q, query, limit);
    // Nothing here produces artifacts yet: the context answers, empty.
    if (contexts.includes('artifacts')) reply.artifacts = ok([], null);
    sendJson(ctx.res, 200, reply);
  });

  // Test and benchmark steering: a room of the person's with many messages, some holding a marker word, and each
  // (with `tokens` n) one of n words "t{k}x" so that many distinct queries each match a known share.
  router.post('/__local/search/seed', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const store = chat.store();
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const person = store.people().find((p) => p.email === email);
    if (!person) throw new BadRequest(`No one with the address ${email} is in the workspace`);
    const count = Number(body.count ?? 0);
    const every = Number(body.every ?? 0);
    const marker = typeof body.marker === 'string' ? body.marker : '';
    if (!Number.isInteger(count) || count < 0 || count > 200000) throw new BadRequest('count must be a whole number from 0 to 200000');
    if (!Number.isInteger(every) || every < 0) throw new BadRequest('every must be a whole number');
    const tokens = Number(body.tokens ?? 0);
    if (!Number.isInteger(tokens) || tokens < 0) throw new BadRequest('tokens must be a whole number');
    const name = typeof body.name === 'string' && body.name ? body.name : 'search-archive';
    const room = store.addRoom({ kind: 'CHANNEL', name, createdBy: person.userId, members: [[person.userId, 'OWNER']], at: Date.now() - count - 1000 });
    const start = Date.now() - count - 500;
    for (let i = 0; i < count; i += 1) {
      const marked = every > 0 && marker && i % every === 0;
      const token = tokens > 0 ? ` t${i % tokens}x` : '';
      store.addMessage(room, { userId: person.userId, text: `Note ${i + 1} about the weekly sync and its follow-ups${marked ? ` ${marker}` : ''}${token}`, at: start + i });
    }
    sendJson(res, 200, { room_id: room.id, count });
  });
}
