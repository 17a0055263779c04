import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';

import { decodeCursor, encodeCursor, intParam, objectBody, requiredString, roomHandler, type ChatContext, type RoomHandler } from './guard';
import { ROOM_ROLES, type Room, type RoomRole } from './model';
import type { ChatStore } from './store';
import { memberToWire } from './wire';

// Sharing a room: the members list with its pending invitations (and who sent each), batch additions with a result
// per address, the preview of an address list, role changes by rank, and cancelling an invitation. Registered
// before the plain member routes, so these answers win for the same paths.

const BASE = '/api/v1/channels';
const ADDRESS = /^[^\s@<>,;"]+@[^\s@<>,;"]+\.[^\s@<>,;".]+$/;
export const BATCH_ADD_MAX = 50;

const RANK: Record<RoomRole, number> = { OWNER: 3, ADMIN: 2, MEMBER: 1, GUEST: 0 };

// Who sent each pending invitation, per room; the room's own set stays the record of what is pending.
const inviters = new WeakMap<Room, Map<string, string>>();
const invitersOf = (room: Room) => {
  let map = inviters.get(room);
  if (!map) inviters.set(room, (map = new Map()));
  return map;
};

export function recordInvitation(room: Room, email: string, invitedBy: string): void {
  room.invitations.add(email);
  invitersOf(room).set(email, invitedBy);
}

const isOffset = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;

function invitationRows(room: Room) {
  return [...room.invitations].sort().map((email) => ({
    id: `invite:${email}`,
    user_id: null,
    name: email,
    email,
    picture: null,
    role: null,
    status: 'INVITED',
    is_invitation: true,
    invited_by: invitersOf(room).get(email) ?? null,
    is_agent: false,
  }));
}

export function registerShareRoutes(router: Router, chat: ChatContext): void {
  const inRoom = (handle: RoomHandler) => roomHandler(chat, 'member', handle);
  const members = (room: Room, store: ChatStore) =>
    store
      .memberIds(room)
      .map((id) => memberToWire(store, room, id)!)
      .filter(Boolean)
      .sort((a, b) => String(a.name).localeCompare(String(b.name)));

  // Members first (by name), then pending invitations; searched by name or address, paged by an offset cursor.
  router.get(
    `${BASE}/:roomId/members/search`,
    inRoom((ctx, room, _, store) => {
      const q = ctx.url.searchParams;
      const text = (q.get('q') ?? '').trim().toLowerCase();
      const limit = intParam(q.get('limit'), 20, 1, 100, 'limit');
      const offset = decodeCursor(q.get('cursor'), isOffset) ?? 0;
      const rows: Record<string, unknown>[] = [...members(room, store), ...invitationRows(room)];
      const found = rows.filter((m) => !text || `${m.name} ${m.email}`.toLowerCase().includes(text));
      const page = found.slice(offset, offset + limit);
      sendJson(ctx.res, 200, { members: page, next_cursor: offset + limit < found.length ? encodeCursor(offset + limit) : null, total: found.length });
    }),
  );

  router.post(
    `${BASE}/:roomId/members/preview`,
    inRoom(async (ctx, room, _, store) => {
      const body = objectBody(await readJson(ctx.req));
      const emails = body.emails ?? [];
      if (!Array.isArray(emails) || !emails.every((e) => typeof e === 'string')) throw new BadRequest('emails must be a list of addresses');
      const entries = (emails as string[]).map((raw) => {
        const email = raw.trim().toLowerCase();
        if (!ADDRESS.test(email)) return { email, user_id: null, name: null, status: 'invalid' };
        const person = store.people().find((p) => p.email === email);
        if (person && store.isMember(room, person.userId)) return { email, user_id: person.userId, name: person.name, status: 'already_member' };
        if (!person && room.invitations.has(email)) return { email, user_id: null, name: null, status: 'already_invited' };
        return { email, user_id: person?.userId ?? null, name: person?.name ?? null, status: person ? 'will_add' : 'will_invite' };
      });
      sendJson(ctx.res, 200, { entries });
    }),
  );

  router.post(
    `${BASE}/:roomId/members/batch`,
    inRoom(async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const additions = body.members;
      if (!Array.isArray(additions)) throw new BadRequest('members must be a list of additions');
      if (additions.length > BATCH_ADD_MAX) throw new BadRequest(`members holds at most ${BATCH_ADD_MAX} additions`);
      const mine = store.roleOf(room, userId);
      if (!mine || RANK[mine] < RANK.MEMBER) {
        sendError(ctx.res, 403, { error: 'Guests cannot add people to this conversation.', code: 'forbidden' });
        return;
      }
      let added = 0;
      let invited = 0;
      const results = additions.map((entry: Record<string, unknown>) => {
        const email = typeof entry?.email === 'string' ? entry.email.trim().toLowerCase() : undefined;
        const id = typeof entry?.user_id === 'string' ? entry.user_id.toLowerCase() : undefined;
        const role = (entry?.role ?? 'MEMBER') as RoomRole;
        if (!ROOM_ROLES.includes(role) || role === 'OWNER' || role === 'ADMIN') {
          return { email, user_id: id, success: false, code: 'role_not_allowed', error: 'People are added as members or guests' };
        }
        const person = store.people().find((p) => (id && p.userId === id) || (email && p.email === email));
        if (!person) {
          if (!email || !ADDRESS.test(email)) return { email, user_id: id, success: false, code: 'invalid_email', error: 'Not a valid e-mail address' };
          if (room.invitations.has(email)) return { email, user_id: null, success: false, code: 'already_member', error: 'Already invited' };
          recordInvitation(room, email, userId);
          invited += 1;
          return { email, user_id: null, success: true, invited: true, error: null };
        }
        if (store.isMember(room, person.userId)) return { email: person.email, user_id: person.userId, success: false, code: 'already_member', error: 'Already a member' };
        room.left.delete(person.userId);
        room.members.set(person.userId, { role, joinedAt: Date.now() });
        added += 1;
        return { email: person.email, user_id: person.userId, success: true, invited: false, error: null };
      });
      sendJson(ctx.res, 200, { results, added_count: added, invited_count: invited, error_count: results.filter((r) => !r.success).length });
    }),
  );

  // Owners set any role but owner; admins change members and guests only.
  router.add(
    'PATCH',
    `${BASE}/:roomId/members/:userId`,
    inRoom(async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const role = body.role as RoomRole;
      if (!ROOM_ROLES.includes(role) || role === 'OWNER') throw new BadRequest('role must be ADMIN, MEMBER or GUEST');
      const target = ctx.params.userId.toLowerCase();
      if (!store.isMember(room, target)) {
        sendError(ctx.res, 404, { error: 'That person is not a member of this conversation.', code: 'member_not_found' });
        return;
      }
      const mine = store.roleOf(room, userId);
      const theirs = store.roleOf(room, target) ?? 'MEMBER';
      const allowed = mine === 'OWNER' ? theirs !== 'OWNER' : mine === 'ADMIN' && RANK[theirs] < RANK.ADMIN;
      if (!allowed) {
        sendError(ctx.res, 403, { error: 'You cannot change this person’s role.', code: 'forbidden' });
        return;
      }
      room.members.set(target, { role, joinedAt: room.members.get(target)?.joinedAt ?? Date.now() });
      sendEmpty(ctx.res);
    }),
  );

  // Room admins and above cancel any invitation; others only their own.
  router.post(
    `${BASE}/:roomId/invitations/cancel`,
    inRoom(async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const email = requiredString(body, 'email').trim().toLowerCase();
      if (!room.invitations.has(email)) {
        sendError(ctx.res, 404, { error: 'There is no pending invitation for that address.', code: 'invitation_not_found' });
        return;
      }
      if (!store.canManage(room, userId) && invitersOf(room).get(email) !== userId) {
        sendError(ctx.res, 403, { error: 'Only admins or the person who invited them can cancel this invitation.', code: 'forbidden' });
        return;
      }
      room.invitations.delete(email);
      invitersOf(room).delete(email);
      sendEmpty(ctx.res);
    }),
  );
}
