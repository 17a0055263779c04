import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';

import { objectBody, signedIn, type ChatContext, type UnreadNotificationCounts } from './guard';
import type { Room, RoomKind } from './model';
import type { ChatStore } from './store';

// The unread count record, worked out from the same read positions the room list's "unread" filter reads, and the
// test steering of read positions: the writes as they arrived, and a position set outright.

const MESSAGE_COUNTERS: Record<RoomKind, 'unread_dm_msg_count' | 'unread_channels_msg_count' | 'unread_threads_msg_count'> = {
  DM: 'unread_dm_msg_count',
  CHANNEL: 'unread_channels_msg_count',
  THREAD: 'unread_threads_msg_count',
};

function listedRooms(store: ChatStore, userId: string): Room[] {
  return [...store.rooms.values()].filter((room) => store.isMember(room, userId) && store.sectionOf(userId, room.id) !== 'archives');
}

/** Every unread message of a direct message is a notification; elsewhere a mention, a reply or a reaction is. */
export function unreadCountRecord(store: ChatStore, userId: string, notifications?: UnreadNotificationCounts): Record<string, unknown> {
  const others = notifications?.unreadOthersByRoom(userId);
  const record = {
    unread_count_global: 0,
    unread_by_channel: {} as Record<string, number>,
    unread_msg_count_by_channel: {} as Record<string, number>,
    unread_mention_count_by_channel: {} as Record<string, number>,
    unread_dm_msg_count: 0,
    unread_channels_msg_count: 0,
    unread_threads_msg_count: 0,
    unread_channels_mention_count: 0,
    unread_threads_mention_count: 0,
    msg_counts_complete: true,
  };
  for (const room of listedRooms(store, userId)) {
    const messages = store.unreadCount(room, userId);
    const mentions = store.unreadMentionCount(room, userId);
    if (messages > 0) {
      record.unread_msg_count_by_channel[room.id] = messages;
      record[MESSAGE_COUNTERS[room.kind]] += messages;
    }
    if (mentions > 0) {
      record.unread_mention_count_by_channel[room.id] = mentions;
      if (room.kind === 'CHANNEL') record.unread_channels_mention_count += mentions;
      if (room.kind === 'THREAD') record.unread_threads_mention_count += mentions;
    }
    const unread = room.kind === 'DM' ? messages : mentions + (others?.get(room.id) ?? 0);
    if (unread > 0) {
      record.unread_by_channel[room.id] = unread;
      record.unread_count_global += unread;
    }
  }
  return record;
}

export function registerUnreadRoutes(router: Router, chat: ChatContext): void {
  router.get('/api/v1/notifications/unread_count', (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (person) sendJson(ctx.res, 200, unreadCountRecord(chat.store(), person.userId, chat.notificationCounts));
  });

  // ---- control

  router.get('/__local/chat/read-writes', ({ res }) => {
    sendJson(res, 200, {
      writes: chat.store().readWrites.map((w) => ({
        room_id: w.roomId,
        thread_root_id: w.threadRootId,
        user_id: w.userId,
        message_id: w.messageId,
        unread: w.unread,
        position: w.position,
        at: w.at,
      })),
    });
  });

  router.delete('/__local/chat/read-writes', ({ res }) => {
    chat.store().readWrites = [];
    sendEmpty(res);
  });

  // Sets a person's read position in a room outright (null: nothing read), as a fixture needs it.
  router.post('/__local/chat/rooms/:roomId/read-position', async ({ req, res, params }) => {
    const store = chat.store();
    const room = store.rooms.get(params.roomId.toLowerCase());
    if (!room) {
      sendError(res, 404, { error: 'No such room', code: 'channel_not_found' });
      return;
    }
    const body = objectBody(await readJson(req));
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const person = store.people().find((p) => p.email === email);
    if (!person) throw new BadRequest('email must name someone in the workspace');
    const messageId = body.message_id;
    if (messageId !== null && (typeof messageId !== 'string' || !room.messages.has(messageId.toLowerCase()))) {
      throw new BadRequest('message_id must be a message of the room, or null');
    }
    room.readPositions.set(person.userId, messageId === null ? null : messageId.toLowerCase());
    sendJson(res, 200, { last_read_message_id: room.readPositions.get(person.userId) });
  });
}
