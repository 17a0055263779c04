import type { RouteContext, Router } from '../router';
import { sendEmpty, sendJson } from '../http';

import { intParam, signedIn, type ChatContext } from './guard';
import { CORVESSA_ID } from './model';
import { displayName } from './wire';

// The unified search's people and chats contexts as the home list, the create-channel picker and the new direct
// message's "To:" field use them: people of the workspace by name or address, and channels the user may find.

const words = (text: string) => text.toLowerCase().split(/[^\p{L}\p{N}@.]+/u).filter(Boolean);

export function registerHomeRoutes(router: Router, chat: ChatContext): void {
  router.get('/api/v1/search', (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    const q = ctx.url.searchParams;
    const contexts = (q.get('contexts') ?? '').split(',').filter(Boolean);
    const query = (q.get('q') ?? '').trim();
    const limit = intParam(q.get('limit'), 20, 1, 100, 'limit');
    const reply: Record<string, unknown> = {};

    if (contexts.includes('people')) {
      const wanted = words(query);
      const results = store
        .people()
        .filter((p) => p.userId !== CORVESSA_ID)
        .filter((p) => wanted.length > 0 && wanted.every((w) => words(`${p.name} ${p.email}`).some((v) => v.includes(w))))
        .slice(0, limit)
        .map((p) => ({ result_type: 'person', user_id: p.userId, name: p.name, email: p.email, picture: null }));
      reply.people = { status: 'ok', reason: null, results, next_cursor: null, truncated: false };
    }

    if (contexts.includes('chats')) {
      const discover = q.get('chat_scope') === 'DISCOVER';
      const text = query.toLowerCase();
      const offset = Number(q.get('cursor_chats') ?? 0) || 0;
      const rooms = [...store.rooms.values()]
        .filter((room) => room.kind === 'CHANNEL' && !room.landing)
        .filter((room) => (discover ? store.canSee(room, person.userId) : store.isMember(room, person.userId)))
        .filter((room) => !text || room.name.toLowerCase().includes(text))
        .sort((a, b) => a.name.localeCompare(b.name));
      const page = rooms.slice(offset, offset + limit).map((room) => ({
        result_type: 'channel',
        channel_id: room.id,
        channel_name: displayName(store, room, person.userId),
        channel_type: 'CHANNEL',
        member_count: store.memberIds(room).length,
        snippet: room.description ?? '',
        is_member: store.isMember(room, person.userId),
        is_required: room.membershipPolicy === 'WORKSPACE_MEMBERSHIP',
      }));
      const next = offset + limit < rooms.length ? String(offset + limit) : null;
      reply.chats = { status: 'ok', reason: null, results: page, next_cursor: next, truncated: false };
    }
    sendJson(ctx.res, 200, reply);
  });

  // Notifications here are worked out from read positions, so reading them all moves each room's position to its
  // newest message (one room's with ?channel_id=).
  router.add('PATCH', '/api/v1/notifications/mark_all_read', (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    const only = ctx.url.searchParams.get('channel_id');
    for (const room of store.rooms.values()) {
      if ((only && room.id !== only) || !store.isMember(room, person.userId)) continue;
      const last = store.lastMessage(room);
      if (last) room.readPositions.set(person.userId, last.id);
    }
    sendEmpty(ctx.res);
  });
}
