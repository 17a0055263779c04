import type { RouteContext, Router } from '../router';
import { BadRequest, readJson, sendJson } from '../http';

import { intParam, objectBody, signedIn, type ChatContext } from './guard';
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

  // Test steering: channels a person has pinned, and a channel where someone else mentions them many times.
  router.post('/__local/chat/home-seed', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const store = chat.store();
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const person = store.people().find((p) => p.email === email);
    if (!person) throw new BadRequest(`No one with the address ${email} is in the workspace`);
    const pinned = Number(body.pinned ?? 0);
    const mentions = Number(body.mentions ?? 0);
    if (!Number.isInteger(pinned) || pinned < 0 || pinned > 100) throw new BadRequest('pinned must be a whole number from 0 to 100');
    if (!Number.isInteger(mentions) || mentions < 0 || mentions > 1000) throw new BadRequest('mentions must be a whole number from 0 to 1000');
    const author = store.people().find((p) => p.userId !== person.userId && p.userId !== CORVESSA_ID);
    const at = Date.now() - 3600000;
    const pinnedIds: string[] = [];
    for (let i = 0; i < pinned; i += 1) {
      const room = store.addRoom({ kind: 'CHANNEL', name: `pinned-${i + 1}`, createdBy: person.userId, members: [[person.userId, 'OWNER']], at: at + i * 1000 });
      store.setSection(person.userId, room.id, 'starred');
      pinnedIds.push(room.id);
    }
    let mentionRoom: string | null = null;
    if (mentions > 0 && author) {
      const room = store.addRoom({ kind: 'CHANNEL', name: 'mentions', createdBy: author.userId, members: [[author.userId, 'OWNER'], [person.userId, 'MEMBER']], at });
      for (let i = 0; i < mentions; i += 1) store.addMessage(room, { userId: author.userId, text: `{@}[${person.name}](mention://${person.userId}) ping ${i + 1}`, at: at + i });
      mentionRoom = room.id;
    }
    sendJson(res, 200, { pinned_ids: pinnedIds, mention_room_id: mentionRoom });
  });
}
