import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';

import { objectBody, type ChatContext } from './guard';
import { seedBulkRoom } from './seed';
import { messageToWire } from './wire';

// Test steering of the chat core (loopback only, like every /__local/ route): make a room of N messages, put the
// seeded workspace back, read rooms and messages as they are stored, and replay a late reaction update.

export const MAX_SEED_COUNT = 200000;

export function registerChatControlRoutes(router: Router, chat: ChatContext, reseed: () => void): void {
  router.post('/__local/chat/seed', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const count = Number(body.count);
    if (!Number.isInteger(count) || count < 0 || count > MAX_SEED_COUNT) throw new BadRequest(`count must be a whole number from 0 to ${MAX_SEED_COUNT}`);
    const name = body.room ?? body.name ?? 'load-test';
    if (typeof name !== 'string' || name.trim() === '') throw new BadRequest('room must be a room name');
    if (body.replies_enabled !== undefined && typeof body.replies_enabled !== 'boolean') throw new BadRequest('replies_enabled must be a boolean');
    if (body.markdown !== undefined && typeof body.markdown !== 'boolean') throw new BadRequest('markdown must be a boolean');
    const emails = body.members ?? [];
    if (!Array.isArray(emails) || !emails.every((e) => typeof e === 'string')) throw new BadRequest('members must be a list of e-mail addresses');
    const memberIds = (emails as string[]).map((email) => {
      const person = [...chat.identity.people.values()].find((p) => p.email === email.trim().toLowerCase());
      if (!person) throw new BadRequest(`No one with the address ${email} has signed in`);
      return person.userId;
    });
    const room = seedBulkRoom(chat.store(), { name: name.trim(), count, repliesEnabled: body.replies_enabled ?? false, memberIds, markdown: body.markdown ?? false });
    sendJson(res, 200, { room_id: room.id, message_ids: room.all });
  });

  router.post('/__local/chat/reset', ({ res }) => {
    reseed();
    sendEmpty(res);
  });

  router.get('/__local/chat/people', ({ res }) => {
    sendJson(res, 200, { people: chat.store().people().map((p) => ({ user_id: p.userId, name: p.name, email: p.email })) });
  });

  router.get('/__local/chat/rooms', ({ res }) => {
    const store = chat.store();
    sendJson(res, 200, {
      rooms: [...store.rooms.values()].map((room) => ({
        id: room.id,
        name: room.name,
        type: room.kind,
        member_ids: store.memberIds(room),
        message_count: room.all.length,
        replies_enabled: store.repliesOn(room),
      })),
    });
  });

  // A reaction_update that was overtaken on its way: the given reactions (none by default) stamped earlier than the
  // message's last reaction change. Nothing is stored; clients that keep the newer change must ignore it.
  router.post('/__local/chat/rooms/:roomId/messages/:messageId/stale-reaction-update', async ({ req, res, params }) => {
    const body = objectBody(await readJson(req));
    const store = chat.store();
    const room = store.rooms.get(params.roomId.toLowerCase());
    const message = room?.messages.get(params.messageId.toLowerCase());
    if (!room || !message) {
      sendError(res, 404, { error: 'No such message', code: 'message_not_found' });
      return;
    }
    const reactions = body.reactions ?? {};
    if (typeof reactions !== 'object' || reactions === null || Array.isArray(reactions)) throw new BadRequest('reactions must be a map of emoji to {count, users}');
    const earlierBy = body.earlier_by_ms ?? 1000;
    if (typeof earlierBy !== 'number' || !Number.isFinite(earlierBy) || earlierBy < 0) throw new BadRequest('earlier_by_ms must be a number of milliseconds');
    const last = message.reactionsUpdatedAt ? Date.parse(message.reactionsUpdatedAt) : message.at;
    const timestamp = new Date(last - earlierBy).toISOString().replace(/Z$/, '000+00:00');
    chat.announce?.(room, { event: 'reaction_update', channel_id: room.id, message_id: message.id, reactions, timestamp });
    sendJson(res, 200, { timestamp });
  });

  // Every stored message of a room, oldest first, with the room's read positions.
  router.get('/__local/chat/rooms/:roomId/messages', ({ res, params }) => {
    const store = chat.store();
    const room = store.rooms.get(params.roomId.toLowerCase());
    if (!room) {
      sendError(res, 404, { error: 'No such room', code: 'channel_not_found' });
      return;
    }
    sendJson(res, 200, {
      room_id: room.id,
      messages: room.all.map((id) => messageToWire(store, room, room.messages.get(id)!)),
      read_positions: Object.fromEntries(room.readPositions),
    });
  });
}
