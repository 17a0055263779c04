import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';

import { intParam, isManager, objectBody, roomHandler, type ChatContext, type RoomHandler } from './guard';
import { UUID } from './ids';
import type { Room } from './model';
import type { ChatStore } from './store';
import { contactsOf } from './seed';
import { memberToWire } from './wire';

// A room's members under /api/v1/channels/{roomId}/members: lists, lookups by id, mention search, leaving and
// removal (searching, adding, roles and invitations are in shareRoutes.ts).

const BASE = '/api/v1/channels';
export const MAX_MEMBER_IDS = 100;

export function registerMemberRoutes(router: Router, chat: ChatContext): void {
  const inRoom = (need: 'see' | 'member', handle: RoomHandler) => roomHandler(chat, need, handle);

  const membersOf = (room: Room, store: ChatStore) =>
    store
      .memberIds(room)
      .map((id) => memberToWire(store, room, id)!)
      .filter(Boolean)
      .sort((a, b) => String(a.name).localeCompare(String(b.name)));

  router.get(`${BASE}/:roomId/members`, inRoom('member', (ctx, room, _, store) => sendJson(ctx.res, 200, { members: membersOf(room, store) })));

  router.post(
    `${BASE}/:roomId/members/by-ids`,
    inRoom('member', async (ctx, room, _, store) => {
      const body = objectBody(await readJson(ctx.req));
      const ids = body.ids;
      if (!Array.isArray(ids) || !ids.every((id) => typeof id === 'string')) throw new BadRequest('ids must be a list of user ids');
      if (ids.length > MAX_MEMBER_IDS) throw new BadRequest(`ids holds at most ${MAX_MEMBER_IDS} user ids`);
      const members: Record<string, unknown> = {};
      for (const id of ids as string[]) {
        if (!UUID.test(id)) continue;
        const member = memberToWire(store, room, id.toLowerCase());
        if (member) members[id] = member;
      }
      sendJson(ctx.res, 200, { members });
    }),
  );

  // People to mention: members of the room first, then workspace members outside it ("WS"), then the caller's
  // contacts who have no account here ("CONTACT", their address as id), by name or address.
  router.get(
    `${BASE}/:roomId/mentions/search`,
    inRoom('member', (ctx, room, userId, store) => {
      const q = ctx.url.searchParams;
      const text = (q.get('q') ?? '').trim().toLowerCase();
      const limit = intParam(q.get('limit'), 5, 1, 50, 'limit');
      const matches = (name: string, email: string) => !text || name.toLowerCase().includes(text) || email.toLowerCase().includes(text);
      const inRoom = membersOf(room, store)
        .filter((m) => matches(String(m.name), String(m.email)))
        .map((m) => ({ id: m.user_id, type: m.is_agent ? 'agent' : 'user', name: m.name, email: m.email, picture: null }));
      const outside = store
        .people()
        .filter((p) => !store.isMember(room, p.userId) && matches(p.name, p.email))
        .sort((a, b) => a.name.localeCompare(b.name))
        .map((p) => ({ id: p.userId, type: 'WS', name: p.name, email: p.email, picture: null }));
      const known = new Set(store.people().map((p) => p.email));
      const contacts = contactsOf(userId)
        .filter((c) => !known.has(c.email) && matches(c.name, c.email))
        .map((c) => ({ id: c.email, type: 'CONTACT', name: c.name, email: c.email, picture: null }));
      sendJson(ctx.res, 200, { users: [...inRoom, ...outside, ...contacts].slice(0, limit), channels: [] });
    }),
  );

  router.get(
    `${BASE}/:roomId/members/can-leave`,
    inRoom('member', (ctx, room, userId, store) => {
      const owners = store.memberIds(room).filter((id) => store.roleOf(room, id) === 'OWNER');
      const soleOwner = owners.length === 1 && owners[0] === userId && store.memberIds(room).length > 1;
      sendJson(ctx.res, 200, { can_leave: !soleOwner, reason: soleOwner ? 'sole_owner' : null });
    }),
  );

  router.delete(
    `${BASE}/:roomId/members/:userId`,
    inRoom('member', (ctx, room, userId, store) => {
      const target = ctx.params.userId.toLowerCase();
      if (target !== userId && !isManager(ctx, room, userId, store)) return;
      if (!store.isMember(room, target)) {
        sendError(ctx.res, 404, { error: 'That person is not a member of this conversation.', code: 'member_not_found' });
        return;
      }
      room.members.delete(target);
      if (room.membershipPolicy === 'WORKSPACE_MEMBERSHIP') room.left.add(target);
      sendEmpty(ctx.res);
    }),
  );

}
