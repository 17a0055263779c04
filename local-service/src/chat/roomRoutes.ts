import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';

import type { ActionSteering } from './actionRoutes';
import { intParam, isManager, messageOf, objectBody, personHandler, requiredString, roomHandler, type ChatContext, type PersonHandler, type RoomHandler } from './guard';
import {
  CORVESSA_ID,
  LANDING_DM_NAME,
  LANDING_THREAD_NAME,
  MEMBERSHIP_POLICIES,
  roomNameProblem,
  VISIBILITIES,
  type MembershipPolicy,
  type Room,
  type RoomRole,
  type Visibility,
} from './model';
import { registerRoomSettingsRoutes } from './roomSettingsRoutes';
import type { ChatStore } from './store';
import { canonicalName, listRoom, roomMeta } from './wire';

// The rooms API under /api/v1/channels: creating and finding rooms, their meta, ownership and read positions
// (members are in memberRoutes.ts).

const BASE = '/api/v1/channels';

export function registerRoomRoutes(router: Router, chat: ChatContext, steering?: ActionSteering): void {
  const inRoom = (need: 'see' | 'member', handle: RoomHandler) => roomHandler(chat, need, handle);
  const withPerson = (handle: PersonHandler) => personHandler(chat, handle);

  const findDm = (store: ChatStore, userIds: string[]): Room | undefined => {
    const wanted = [...new Set(userIds)].sort().join(':');
    for (const room of store.rooms.values()) {
      if (room.kind === 'DM' && !room.landing && canonicalName(store, room) === `dm:${wanted}`) return room;
    }
    return undefined;
  };
  const peopleIds = (store: ChatStore, value: unknown, key: string): string[] => {
    if (!Array.isArray(value) || !value.every((id) => typeof id === 'string')) throw new BadRequest(`${key} must be a list of user ids`);
    const ids = (value as string[]).map((id) => id.toLowerCase());
    for (const id of ids) if (!store.person(id)) throw new BadRequest(`No workspace member has the id ${id}`);
    return ids;
  };

  // ---- creating and finding rooms

  router.post(
    BASE,
    withPerson(async (ctx, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const dmIds = body.dm_user_ids === undefined || body.dm_user_ids === null ? [] : peopleIds(store, body.dm_user_ids, 'dm_user_ids');
      let room: Room;
      if (dmIds.length) {
        const ids = [...new Set([userId, ...dmIds])];
        room =
          findDm(store, ids) ??
          store.addRoom({ kind: 'DM', name: '', createdBy: userId, members: ids.map((id) => [id, 'MEMBER'] as [string, RoomRole]) });
      } else {
        const isThread = body.is_thread === true;
        const name = typeof body.name === 'string' ? body.name.trim() : '';
        const problem = name || !isThread ? roomNameProblem(name) : undefined;
        if (problem) throw new BadRequest(problem);
        const visibility = (body.visibility ?? 'MEMBERS_ONLY') as Visibility;
        const policy = (body.membership_policy ?? 'SUBSCRIBERS_ONLY') as MembershipPolicy;
        if (!VISIBILITIES.includes(visibility)) throw new BadRequest(`visibility must be one of ${VISIBILITIES.join(', ')}`);
        if (!MEMBERSHIP_POLICIES.includes(policy)) throw new BadRequest(`membership_policy must be one of ${MEMBERSHIP_POLICIES.join(', ')}`);
        room = store.addRoom({
          kind: isThread ? 'THREAD' : 'CHANNEL',
          name: name || LANDING_THREAD_NAME,
          visibility,
          membershipPolicy: policy,
          createdBy: userId,
          members: [
            [userId, 'OWNER'],
            [CORVESSA_ID, 'MEMBER'],
          ],
        });
      }
      if (typeof body.message === 'string' && body.message.trim()) store.addMessage(room, { userId, text: body.message, at: Date.now() });
      sendJson(ctx.res, 200, roomMeta(store, room, userId));
    }),
  );

  const landing = (kind: 'thread' | 'dm') =>
    withPerson((ctx, userId, store) => {
      let room = [...store.rooms.values()].find((r) => r.landing === kind && r.createdBy === userId && r.all.length === 0);
      room ??= store.addRoom({
        kind: kind === 'thread' ? 'THREAD' : 'DM',
        name: kind === 'thread' ? LANDING_THREAD_NAME : LANDING_DM_NAME,
        landing: kind,
        createdBy: userId,
        members: kind === 'thread' ? [[userId, 'OWNER'], [CORVESSA_ID, 'MEMBER']] : [[userId, 'OWNER']],
      });
      sendJson(ctx.res, 200, { channel_id: room.id, ...roomMeta(store, room, userId) });
    });
  router.put(`${BASE}/landing-thread`, landing('thread'));
  router.put(`${BASE}/landing-dm`, landing('dm'));

  router.post(
    `${BASE}/find-dm`,
    withPerson(async (ctx, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const ids = peopleIds(store, body.user_ids, 'user_ids');
      const room = findDm(store, [userId, ...ids]);
      sendJson(ctx.res, 200, { exists: room !== undefined, channel_id: room?.id ?? null });
    }),
  );

  router.get(
    `${BASE}/search`,
    withPerson((ctx, userId, store) => {
      const q = ctx.url.searchParams;
      const text = (q.get('q') ?? '').trim().toLowerCase();
      const limit = intParam(q.get('limit'), 10, 1, 100, 'limit');
      const offset = intParam(q.get('offset'), 0, 0, 100000, 'offset');
      const type = q.get('channel_type');
      const matches = [...store.rooms.values()]
        .filter((room) => store.canSee(room, userId) && !room.landing)
        .filter((room) => {
          if (!type) return true;
          if (type === 'DM') return room.kind === 'DM';
          if (type === 'NON_DM') return room.kind !== 'DM';
          if (type === 'CHANNEL' || type === 'CHANNELS') return room.kind === 'CHANNEL';
          if (type === 'PRIVATE') return room.kind === 'CHANNEL' && room.visibility === 'MEMBERS_ONLY';
          if (type === 'SHARED') return room.kind === 'THREAD' && store.memberIds(room).length > 2;
          throw new BadRequest('channel_type is not known');
        })
        .map((room) => {
          const listed: Record<string, unknown> = listRoom(store, room, userId);
          return { ...listed, channel_id: room.id, channel_name: listed.display_name } as Record<string, unknown>;
        })
        .filter((room) => !text || String(room.display_name).toLowerCase().includes(text))
        .sort((a, b) => String(b.updated_on).localeCompare(String(a.updated_on)));
      sendJson(ctx.res, 200, { channels: matches.slice(offset, offset + limit), total: matches.length, has_more: offset + limit < matches.length });
    }),
  );

  // ---- one room

  router.delete(
    `${BASE}/:roomId`,
    inRoom('member', (ctx, room, userId, store) => {
      if (!isManager(ctx, room, userId, store)) return;
      store.rooms.delete(room.id);
      sendEmpty(ctx.res);
    }),
  );

  router.get(
    `${BASE}/:roomId/meta`,
    inRoom('see', (ctx, room, userId, store) => sendJson(ctx.res, 200, { meta: roomMeta(store, room, userId) })),
  );

  router.post(
    `${BASE}/:roomId/join`,
    inRoom('see', (ctx, room, userId) => {
      room.left.delete(userId);
      if (!room.members.has(userId)) room.members.set(userId, { role: 'MEMBER', joinedAt: Date.now() });
      sendEmpty(ctx.res);
    }),
  );

  registerRoomSettingsRoutes(router, chat);

  router.get(
    `${BASE}/:roomId/ownership`,
    inRoom('member', (ctx, room, userId, store) => {
      const role = store.roleOf(room, userId);
      const hasOwner = store.memberIds(room).some((id) => store.roleOf(room, id) === 'OWNER');
      sendJson(ctx.res, 200, {
        can_transfer: room.kind === 'CHANNEL' && role === 'OWNER',
        can_recover: room.kind === 'CHANNEL' && !hasOwner && role === 'ADMIN',
        can_assign_admin: room.kind === 'CHANNEL' && (role === 'OWNER' || role === 'ADMIN'),
      });
    }),
  );

  router.post(
    `${BASE}/:roomId/ownership`,
    inRoom('member', async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const target = requiredString(body, 'user_id').toLowerCase();
      if (body.action !== 'transfer' && body.action !== 'recover') throw new BadRequest('action must be transfer or recover');
      if (!store.person(target)) throw new BadRequest('No workspace member has that id');
      const role = store.roleOf(room, userId);
      if (body.action === 'transfer' ? role !== 'OWNER' : !store.canManage(room, userId)) {
        sendError(ctx.res, 403, { error: 'You cannot change the owner of this channel.', code: 'forbidden' });
        return;
      }
      room.members.set(target, { role: 'OWNER', joinedAt: room.members.get(target)?.joinedAt ?? Date.now() });
      if (body.action === 'transfer' && target !== userId) room.members.set(userId, { ...room.members.get(userId)!, role: 'ADMIN' });
      sendEmpty(ctx.res);
    }),
  );

  // ---- read positions

  const readWrite = (unread: boolean, thread: boolean) =>
    inRoom('member', async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      const message = messageOf(ctx, room, requiredString(body, 'message_id'));
      if (!message) return;
      let rootId: string | null = null;
      if (thread) {
        const root = messageOf(ctx, room, ctx.params.replyRootId);
        if (!root) return;
        rootId = root.id;
        if (message.threadRootId !== rootId) throw new BadRequest('message_id is not a reply of this thread');
      }
      const ids = store.historyIds(room, store.repliesOn(room), rootId ?? undefined);
      const position = unread ? store.markUnread(room, userId, ids, message.id, rootId) : store.markRead(room, userId, message.id, rootId);
      store.readWrites.push({ roomId: room.id, threadRootId: rootId, userId, messageId: message.id, unread, position, at: Date.now() });
      chat.notify?.(userId, 'read_state:changed', {
        scope: rootId ? 'thread' : 'channel',
        channel_id: room.id,
        ...(rootId ? { reply_root_id: rootId } : {}),
        is_read: !unread,
        last_read_message_id: position,
      });
      sendJson(ctx.res, 200, { success: true, last_read_message_id: position });
    });
  router.post(`${BASE}/:roomId/last_read_message`, readWrite(false, false));
  router.post(`${BASE}/:roomId/last_read_message/unread`, readWrite(true, false));
  router.post(`${BASE}/:roomId/replies/:replyRootId/last_read_message`, readWrite(false, true));
  router.post(`${BASE}/:roomId/replies/:replyRootId/last_read_message/unread`, readWrite(true, true));

  router.add(
    'PATCH',
    `${BASE}/:roomId/replies/:replyRootId/notification`,
    inRoom('member', async (ctx, room, userId, store) => {
      const body = objectBody(await readJson(ctx.req));
      if (body.notification_level !== 'FOLLOWING' && body.notification_level !== 'MUTED') throw new BadRequest('notification_level must be FOLLOWING or MUTED');
      const root = messageOf(ctx, room, ctx.params.replyRootId);
      if (!root) return;
      if (steering?.takeReplyNotificationFailure()) {
        sendError(ctx.res, 500, { error: 'The notification level could not be saved.', code: 'steered_failure' });
        return;
      }
      store.replyMembership(room, root.id, userId, true)!.level = body.notification_level;
      sendEmpty(ctx.res);
    }),
  );
}
