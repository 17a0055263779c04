import { BadRequest, readJson, sendJson } from '../http';
import type { Router } from '../router';

import { objectBody, type ChatContext } from './guard';
import type { ChatMessage, Room } from './model';

// Who may change a message, by the same rule the client offers its entries by, and test steering for the
// message actions: what feedback arrived, and reply-notification writes made to fail.

/** Owners and admins every message; others their own, and agent answers in threads whose root they wrote. */
interface RoleLookup<R> {
  isMember(room: R, userId: string): boolean;
  canManage(room: R, userId: string): boolean;
}

export function mayDeleteMessage<R extends Pick<Room, 'messages'>>(store: RoleLookup<R>, room: R, message: ChatMessage, userId: string): boolean {
  if (!store.isMember(room, userId)) return false;
  if (store.canManage(room, userId)) return true;
  if (message.role === 'user') return message.userId === userId;
  const root = message.threadRootId ? room.messages.get(message.threadRootId) : undefined;
  return !!root && root.role === 'user' && root.userId === userId;
}

/** Only the author edits a person's message. */
export function mayEditMessage(message: ChatMessage, userId: string): boolean {
  return message.role === 'user' && message.userId === userId && !message.isDeleted;
}

export interface ActionSteering {
  /** True when this reply-notification write is to fail (and counts it off). */
  takeReplyNotificationFailure(): boolean;
  reset(): void;
}

export const MAX_FAILURES = 1000;

export function registerActionRoutes(router: Router, chat: ChatContext): ActionSteering {
  let notificationFailures = 0;

  // Every feedback as stored, oldest first.
  router.get('/__local/chat/feedback', ({ res }) => {
    sendJson(res, 200, {
      feedback: chat.store().feedback.map((f) => ({
        room_id: f.roomId,
        message_id: f.messageId,
        user_id: f.userId,
        rating: f.rating,
        issue_type: f.issueType,
        details: f.details,
      })),
    });
  });

  // POST {count}: the next `count` reply-notification writes answer 500.
  router.post('/__local/chat/reply-notification/fail', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const count = body.count === undefined ? 1 : Number(body.count);
    if (!Number.isInteger(count) || count < 0 || count > MAX_FAILURES) throw new BadRequest(`count must be a whole number from 0 to ${MAX_FAILURES}`);
    notificationFailures = count;
    sendJson(res, 200, { failures: notificationFailures });
  });

  router.get('/__local/chat/reply-notification/fail', ({ res }) => sendJson(res, 200, { failures: notificationFailures }));

  return {
    takeReplyNotificationFailure: () => {
      if (notificationFailures <= 0) return false;
      notificationFailures -= 1;
      return true;
    },
    reset: () => {
      notificationFailures = 0;
    },
  };
}
