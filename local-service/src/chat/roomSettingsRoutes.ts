import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';

import { objectBody, roomHandler, type ChatContext } from './guard';
import { MEMBERSHIP_POLICIES, roomNameProblem, VISIBILITIES, type MembershipPolicy, type Room, type Visibility } from './model';
import type { ChatStore } from './store';

// A room's settings: the meta update, the access schema (what the viewer may change and to what) and conversion of
// a direct message into a private channel. Every settings request is logged, in arrival order, for tests that look
// at which requests a save sent and in which order.

const BASE = '/api/v1/channels';

// The policies each visibility admits; the first is the one a client falls back to.
export const ALLOWED_POLICIES: Readonly<Record<Visibility, readonly MembershipPolicy[]>> = {
  MEMBERS_ONLY: ['SUBSCRIBERS_ONLY'],
  WORKSPACE: ['SUBSCRIBERS_ONLY', 'WORKSPACE_MEMBERSHIP'],
  GROUP: ['SUBSCRIBERS_ONLY'],
};
// Visibilities a channel can be given here; groups are not offered.
const OFFERED_VISIBILITIES: readonly Visibility[] = ['MEMBERS_ONLY', 'WORKSPACE'];

export interface SettingsRequest {
  roomId: string;
  userId: string;
  kind: 'meta' | 'convert';
  body: Record<string, unknown>;
  status: number;
  at: number;
}

const forbidden = (ctx: RouteContext, error: string) => sendError(ctx.res, 403, { error, code: 'forbidden' });

function isLiveDm(room: Room): boolean {
  return room.kind === 'DM' && !room.landing;
}

/** Whether the viewer may change the room's visibility and membership: its owners and admins, in a channel. */
function mayChangeAccess(store: ChatStore, room: Room, userId: string): boolean {
  return room.kind === 'CHANNEL' && store.canManage(room, userId);
}

/** A direct message may become a private channel; any of its members may convert it. */
function typeConversions(store: ChatStore, room: Room, userId: string): string[] {
  return isLiveDm(room) && store.isMember(room, userId) ? ['CHANNEL'] : [];
}

/** Replies and the default agent: a room's owners and admins, or anyone in a direct message (it has no owner). */
function mayChangeSettings(store: ChatStore, room: Room, userId: string): boolean {
  return store.canManage(room, userId) || (room.kind === 'DM' && store.isMember(room, userId));
}

export function accessSchema(store: ChatStore, room: Room, userId: string): Record<string, unknown> {
  const access = mayChangeAccess(store, room, userId);
  const conversions = typeConversions(store, room, userId);
  return {
    editable: { visibility: access, membership_policy: access, type: conversions.length > 0 },
    visibility: {
      current: room.visibility,
      options: (room.kind === 'CHANNEL' ? OFFERED_VISIBILITIES : [room.visibility]).map((value) => ({
        value,
        allowed_membership_policies: ALLOWED_POLICIES[value],
      })),
    },
    membership_policy: { current: room.membershipPolicy },
    type_conversions: conversions,
  };
}

export function registerRoomSettingsRoutes(router: Router, chat: ChatContext): void {
  let log: SettingsRequest[] = [];
  const logged = (kind: SettingsRequest['kind'], room: Room, userId: string, body: Record<string, unknown>) => {
    log.push({ roomId: room.id, userId, kind, body, status: 0, at: Date.now() });
    const entry = log[log.length - 1];
    return (status: number) => (entry.status = status);
  };
  const inRoom = (handle: Parameters<typeof roomHandler>[2]) => roomHandler(chat, 'member', handle);
  chat.afterReseed?.push(() => (log = []));

  router.get(
    `${BASE}/:roomId/access-schema`,
    inRoom((ctx, room, userId, store) => sendJson(ctx.res, 200, { access_schema: accessSchema(store, room, userId) })),
  );

  router.put(
    `${BASE}/:roomId/meta`,
    inRoom(async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const done = logged('meta', room, userId, body);
      const touchesAccess = body.visibility !== undefined || body.membership_policy !== undefined;
      const touchesNaming = body.name !== undefined || body.description !== undefined;
      if ((touchesAccess && !mayChangeAccess(store, room, userId)) || (touchesNaming && !store.canManage(room, userId)) || !mayChangeSettings(store, room, userId)) {
        done(403);
        forbidden(ctx, 'Only owners and admins can do this.');
        return;
      }
      try {
        // Every field is checked before any is changed, so a refused update changes nothing.
        const changes: (() => void)[] = [];
        if (body.name !== undefined) {
          if (typeof body.name !== 'string') throw new BadRequest('name must be text');
          const problem = roomNameProblem(body.name);
          if (problem) throw new BadRequest(problem);
          const name = body.name.trim();
          changes.push(() => (room.name = name));
        }
        if (body.description !== undefined) {
          if (typeof body.description !== 'string') throw new BadRequest('description must be text');
          const description = body.description;
          changes.push(() => (room.description = description));
        }
        if (body.replies_enabled !== undefined) {
          if (body.replies_enabled !== null && typeof body.replies_enabled !== 'boolean') throw new BadRequest('replies_enabled must be a boolean or null');
          const replies = body.replies_enabled as boolean | null;
          changes.push(() => (room.repliesEnabled = replies));
        }
        if (body.model !== undefined) {
          if (body.model !== null && typeof body.model !== 'string') throw new BadRequest('model must be a model id or null');
          const model = typeof body.model === 'string' ? body.model.trim() : '';
          changes.push(() => (room.defaultAgent = model));
        }
        const visibility = (body.visibility ?? room.visibility) as Visibility;
        const policy = (body.membership_policy ?? room.membershipPolicy) as MembershipPolicy;
        if (!VISIBILITIES.includes(visibility)) throw new BadRequest(`visibility must be one of ${VISIBILITIES.join(', ')}`);
        if (!MEMBERSHIP_POLICIES.includes(policy)) throw new BadRequest('membership_policy is not known');
        if (touchesAccess) {
          if (!ALLOWED_POLICIES[visibility].includes(policy)) throw new BadRequest(`membership_policy ${policy} is not allowed with visibility ${visibility}`);
          changes.push(() => {
            room.visibility = visibility;
            room.membershipPolicy = policy;
          });
        }
        for (const change of changes) change();
        room.updatedOn = Date.now();
      } catch (error) {
        done(400);
        throw error;
      }
      done(204);
      sendEmpty(ctx.res);
    }),
  );

  // A direct message becomes a named private channel (type CHANNEL), owned by whoever converts it. A thread shared
  // with other people also becomes a channel, by its owners and admins.
  router.post(
    `${BASE}/:roomId/convert`,
    inRoom(async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const done = logged('convert', room, userId, body);
      const refuse = (status: number, error: string) => {
        done(status);
        if (status === 403) forbidden(ctx, error);
        else throw new BadRequest(error);
      };
      if (room.kind === 'DM') {
        if (!typeConversions(store, room, userId).includes('CHANNEL')) return refuse(403, 'This conversation cannot be converted.');
        if (body.type !== 'CHANNEL') return refuse(400, 'type must be CHANNEL');
        const name = typeof body.name === 'string' ? body.name : '';
        const problem = roomNameProblem(name);
        if (problem) return refuse(400, problem);
        room.kind = 'CHANNEL';
        room.name = name.trim();
        room.visibility = 'MEMBERS_ONLY';
        room.membershipPolicy = 'SUBSCRIBERS_ONLY';
        room.members.set(userId, { role: 'OWNER', joinedAt: room.members.get(userId)?.joinedAt ?? Date.now() });
      } else if (room.kind === 'THREAD') {
        if (!store.canManage(room, userId)) return refuse(403, 'Only owners and admins can do this.');
        if (body.type !== undefined && body.type !== 'CHANNEL') return refuse(400, 'type must be CHANNEL');
        if (typeof body.name === 'string' && body.name.trim()) {
          const problem = roomNameProblem(body.name);
          if (problem) return refuse(400, problem);
          room.name = body.name.trim();
        }
        room.kind = 'CHANNEL';
      } else {
        return refuse(400, 'Only direct messages and threads can be converted');
      }
      room.landing = null;
      room.updatedOn = Date.now();
      done(204);
      sendEmpty(ctx.res);
    }),
  );

  // The settings requests of a room, oldest first.
  router.get('/__local/chat/rooms/:roomId/settings-requests', ({ res, params }) => {
    const roomId = params.roomId.toLowerCase();
    sendJson(res, 200, {
      requests: log.filter((one) => one.roomId === roomId).map((one) => ({ kind: one.kind, user_id: one.userId, body: one.body, status: one.status, at: one.at })),
    });
  });
}
