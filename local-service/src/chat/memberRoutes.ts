import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';

import { decodeCursor, encodeCursor, intParam, isManager, objectBody, requiredString, roomHandler, type ChatContext, type RoomHandler } from './guard';
import { UUID } from './ids';
import { ROOM_ROLES, type Room, type RoomRole } from './model';
import type { ChatStore } from './store';
import { contactsOf } from './seed';
import { memberToWire } from './wire';

// A room's members under /api/v1/channels/{roomId}/members: lists, lookups by id, search, additions, roles,
// leaving and invitations.

const BASE = '/api/v1/channels';
export const MAX_MEMBER_IDS = 100;

const isOffset = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;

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

  router.get(
    `${BASE}/:roomId/members/search`,
    inRoom('member', (ctx, room, _, store) => {
      const q = ctx.url.searchParams;
      const text = (q.get('q') ?? '').trim().toLowerCase();
      const limit = intParam(q.get('limit'), 20, 1, 100, 'limit');
      const offset = decodeCursor(q.get('cursor'), isOffset) ?? 0;
      const found = membersOf(room, store).filter((m) => !text || `${m.name} ${m.email}`.toLowerCase().includes(text));
      const page = found.slice(offset, offset + limit);
      sendJson(ctx.res, 200, { members: page, next_cursor: offset + limit < found.length ? encodeCursor(offset + limit) : null, total: found.length });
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

  router.post(
    `${BASE}/:roomId/members/preview`,
    inRoom('member', async (ctx, room, _, store) => {
      const body = objectBody(await readJson(ctx.req));
      const emails = body.emails ?? [];
      if (!Array.isArray(emails) || !emails.every((e) => typeof e === 'string')) throw new BadRequest('emails must be a list of addresses');
      const entries = (emails as string[]).map((raw) => {
        const email = raw.trim().toLowerCase();
        const person = store.people().find((p) => p.email === email);
        const status = person && store.isMember(room, person.userId) ? 'already_member' : person ? 'will_add' : 'will_invite';
        return { email, user_id: person?.userId ?? null, name: person?.name ?? null, status };
      });
      sendJson(ctx.res, 200, { entries });
    }),
  );

  router.post(
    `${BASE}/:roomId/members/batch`,
    inRoom('member', async (ctx, room, _, store) => {
      const body = objectBody(await readJson(ctx.req));
      const additions = body.members;
      if (!Array.isArray(additions)) throw new BadRequest('members must be a list of additions');
      let added = 0;
      let invited = 0;
      const results = additions.map((entry: Record<string, unknown>) => {
        const email = typeof entry?.email === 'string' ? entry.email.trim().toLowerCase() : undefined;
        const id = typeof entry?.user_id === 'string' ? entry.user_id.toLowerCase() : undefined;
        const role = (entry?.role ?? 'MEMBER') as RoomRole;
        if (!ROOM_ROLES.includes(role) || role === 'OWNER') return { email, user_id: id, success: false, error: 'The role is not allowed' };
        const person = store.people().find((p) => (id && p.userId === id) || (email && p.email === email));
        if (!person) {
          if (!email || !email.includes('@')) return { email, user_id: id, success: false, error: 'Not a valid e-mail address' };
          room.invitations.add(email);
          invited += 1;
          return { email, user_id: null, success: true, invited: true, error: null };
        }
        if (store.isMember(room, person.userId)) return { email: person.email, user_id: person.userId, success: false, error: 'Already a member' };
        room.left.delete(person.userId);
        room.members.set(person.userId, { role, joinedAt: Date.now() });
        added += 1;
        return { email: person.email, user_id: person.userId, success: true, invited: false, error: null };
      });
      sendJson(ctx.res, 200, { results, added_count: added, invited_count: invited, error_count: results.filter((r) => !r.success).length });
    }),
  );

  router.add(
    'PATCH',
    `${BASE}/:roomId/members/:userId`,
    inRoom('member', async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const role = body.role;
      if (!ROOM_ROLES.includes(role as RoomRole) || role === 'OWNER') throw new BadRequest('role must be ADMIN, MEMBER or GUEST');
      if (!isManager(ctx, room, userId, store)) return;
      const target = ctx.params.userId.toLowerCase();
      if (!store.isMember(room, target)) {
        sendError(ctx.res, 404, { error: 'That person is not a member of this conversation.', code: 'member_not_found' });
        return;
      }
      room.members.set(target, { role: role as RoomRole, joinedAt: room.members.get(target)?.joinedAt ?? Date.now() });
      sendEmpty(ctx.res);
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

  router.post(
    `${BASE}/:roomId/invitations/cancel`,
    inRoom('member', async (ctx, room) => {
      const body = objectBody(await readJson(ctx.req));
      const email = requiredString(body, 'email').trim().toLowerCase();
      if (!room.invitations.delete(email)) {
        sendError(ctx.res, 404, { error: 'There is no pending invitation for that address.', code: 'invitation_not_found' });
        return;
      }
      sendEmpty(ctx.res);
    }),
  );
}
