import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';

import { objectBody, type ChatContext } from './guard';
import { seedBulkRoom } from './seed';
import { messageToWire } from './wire';

// Test steering of the chat core (loopback only, like every /__local/ route): make a room of N messages, put the
// seeded workspace back, and read rooms and messages as they are stored.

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
