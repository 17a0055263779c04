import { sendEmpty, sendJson } from '../http';
import type { RouteContext, Router } from '../router';
import type { ServiceState } from '../state';

import { signedIn, type ChatContext } from './guard';

// What the room view asks of the notifications API: one room's notifications marked read when it shows. The
// unread message counts follow read positions, so the call records itself for the tests to read back and marks
// the room's activity notifications read.

export interface NotificationReadCall {
  userId: string;
  channelId: string | null;
  at: number;
}

export function registerRoomViewRoutes(router: Router, chat: ChatContext, state: ServiceState): void {
  let calls: NotificationReadCall[] = [];
  state.onReset(() => {
    calls = [];
  });

  router.add('PATCH', '/api/v1/notifications/mark_all_read', (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const channelId = ctx.url.searchParams.get('channel_id');
    calls.push({ userId: person.userId, channelId: channelId ? channelId.toLowerCase() : null, at: Date.now() });
    chat.onMarkAllRead?.(person.userId, channelId ? channelId.toLowerCase() : null);
    // "Mark all as read" of the home list: every room's notifications are read, so each read position moves to
    // the room's newest message.
    if (!channelId) {
      const store = chat.store();
      for (const room of store.rooms.values()) {
        const last = store.isMember(room, person.userId) ? store.lastMessage(room) : undefined;
        if (last) room.readPositions.set(person.userId, last.id);
      }
    }
    sendJson(ctx.res, 200, { success: true });
  });

  router.get('/__local/chat/notification-reads', ({ res }) => {
    sendJson(res, 200, { calls: calls.map((c) => ({ user_id: c.userId, channel_id: c.channelId, at: c.at })) });
  });

  router.delete('/__local/chat/notification-reads', ({ res }) => {
    calls = [];
    sendEmpty(res);
  });
}
