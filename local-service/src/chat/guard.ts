import type { IdentityState, Person } from '../auth/identity';
import { BadRequest, sendError } from '../http';
import type { RouteContext } from '../router';
import { personOfRequest } from '../routes/account-gates';

import type { ChatMessage, Room } from './model';
import type { ChatStore } from './store';

// Who is asking and what they may open: every chat route goes through these before it reads anything.

export interface ChatContext {
  store: () => ChatStore;
  identity: IdentityState;
  // Sends an event to the room's realtime stream (changes made over HTTP are announced there too).
  announce?: (room: Room, data: Record<string, unknown>) => void;
  // Sends an event to one person's notification streams (their other tabs and devices).
  notify?: (userId: string, eventType: string, payload: Record<string, unknown>) => void;
  // A message was stored from a send_message command (the drafts close the generation it carried).
  onMessageSent?: (roomId: string, userId: string, args: Record<string, unknown>) => void;
  // Run with every new store once its seeded history is in.
  afterReseed?: ((store: ChatStore) => void)[];
  // "Mark all as read" of every notification, or of one room's (`channelId`).
  onMarkAllRead?: (userId: string, channelId: string | null) => void;
  // The notifications' part of the unread count record.
  notificationCounts?: UnreadNotificationCounts;
  // Has the scripted agent answer a stored message (scheduled tasks run their instructions through it).
  startAgent?: (room: Room, trigger: ChatMessage) => void;
  // The agent's tasks (the agent-sessions area): what it takes up as a task, and answers and stops of a task.
  tasks?: TaskHooks;
  // The rooms' stored files (the file routes keep them), for other areas that serve a room's attachments.
  files?: RoomFiles;
}

export interface StoredRoomFile {
  contentType: string;
  body: Buffer;
}

export interface RoomFiles {
  read(roomId: string, path: string): StoredRoomFile | undefined;
  write(roomId: string, path: string, file: StoredRoomFile): void;
}

export interface UnreadNotificationCounts {
  /** Unread notifications other than mentions (those are counted from the messages), per room. */
  unreadOthersByRoom(userId: string): ReadonlyMap<string, number>;
}

export interface TaskHooks {
  /** Takes the message up as a task; false leaves it to the plain scripted answer. */
  start(room: Room, message: ChatMessage): boolean;
  /** Answers a task's question; undefined when the trigger has no task. */
  answer(room: Room, triggerId: string, questionId: string, requestId: string, answer: string, userId: string): 'accepted' | 'repeated' | 'no_question' | undefined;
  /** Stops a task of the trigger; false when it has none running. */
  cancel(room: Room, triggerId: string): boolean;
  /** Runs the trigger's task again as its next generation; false when the trigger has no task. */
  restart(room: Room, trigger: ChatMessage): boolean;
  /** The room's answers still in progress, each as the chunk event that carries it so far. */
  activeChunks(room: Room): Record<string, unknown>[];
}

export function signedIn(chat: ChatContext, ctx: RouteContext): Person | undefined {
  const person = personOfRequest(chat.identity, ctx.req);
  if (!person) sendError(ctx.res, 401, { error: 'Please log in again.', code: 'invalid_token' });
  return person;
}

export const ROOM_ERRORS = {
  not_found: { status: 404, body: { error: 'This conversation does not exist.', code: 'channel_not_found' } },
  forbidden: { status: 403, body: { error: 'You do not have access to this conversation.', code: 'forbidden' } },
  not_member: { status: 403, body: { error: 'Join this channel to read and write in it.', code: 'not_a_member' } },
} as const;

/** The room when the person may use it (`need` "see" also lets through channels the team can find). */
export function roomOf(chat: ChatContext, ctx: RouteContext, userId: string, need: 'see' | 'member' = 'member'): Room | undefined {
  const found = chat.store().access(ctx.params.roomId ?? '', userId, need);
  if ('room' in found && !('error' in found)) return found.room;
  const { status, body } = ROOM_ERRORS[(found as { error: keyof typeof ROOM_ERRORS }).error];
  sendError(ctx.res, status, body);
  return undefined;
}

// The client names an answer it has only seen stream by its trigger: "<trigger id>_response_slot".
const RESPONSE_SLOT = /^(.+)_response_slot$/;

/** The newest stored answer to a trigger. */
function answerOf(room: Room, triggerId: string): ChatMessage | undefined {
  for (let i = room.all.length - 1; i >= 0; i -= 1) {
    const message = room.messages.get(room.all[i])!;
    if (message.role === 'assistant' && message.triggeringMessageId === triggerId && !message.isDeleted) return message;
  }
  return undefined;
}

export function messageOf(ctx: RouteContext, room: Room, messageId: string | undefined): ChatMessage | undefined {
  const id = messageId?.toLowerCase();
  const slot = id ? RESPONSE_SLOT.exec(id) : null;
  const message = id ? (room.messages.get(id) ?? (slot ? answerOf(room, slot[1]) : undefined)) : undefined;
  if (!message) sendError(ctx.res, 404, { error: 'Message not found.', code: 'message_not_found' });
  return message;
}

export function intParam(value: string | null, fallback: number, min: number, max: number, name: string): number {
  if (value === null || value === '') return fallback;
  const n = Number(value);
  if (!Number.isInteger(n) || n < min || n > max) throw new BadRequest(`${name} must be a whole number from ${min} to ${max}`);
  return n;
}

export function boolParam(value: string | null, name: string): boolean | undefined {
  if (value === null || value === '') return undefined;
  if (value === 'true') return true;
  if (value === 'false') return false;
  throw new BadRequest(`${name} must be true or false`);
}

export function objectBody(body: unknown): Record<string, unknown> {
  if (body === undefined) return {};
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new BadRequest('The body must be a JSON object');
  return body as Record<string, unknown>;
}

export function requiredString(body: Record<string, unknown>, key: string): string {
  const value = body[key];
  if (typeof value !== 'string' || value.trim() === '') throw new BadRequest(`${key} is required`);
  return value;
}

// Opaque list cursors: the position as JSON, base64url-encoded.
export function encodeCursor(value: unknown): string {
  return Buffer.from(JSON.stringify(value)).toString('base64url');
}

export function decodeCursor<T>(cursor: string | null, check: (value: unknown) => value is T): T | undefined {
  if (cursor === null || cursor === '') return undefined;
  try {
    const value: unknown = JSON.parse(Buffer.from(cursor, 'base64url').toString('utf8'));
    if (check(value)) return value;
  } catch {
    // fall through to the refusal
  }
  throw new BadRequest('cursor is not valid');
}

export type RoomHandler = (ctx: RouteContext, room: Room, userId: string, store: ChatStore) => void | Promise<void>;
export type PersonHandler = (ctx: RouteContext, userId: string, store: ChatStore) => void | Promise<void>;

/** A route for a signed-in person in a room they may use. */
export const roomHandler = (chat: ChatContext, need: 'see' | 'member', handle: RoomHandler) => (ctx: RouteContext) => {
  const person = signedIn(chat, ctx);
  if (!person) return;
  const room = roomOf(chat, ctx, person.userId, need);
  if (!room) return;
  return handle(ctx, room, person.userId, chat.store());
};

export const personHandler = (chat: ChatContext, handle: PersonHandler) => (ctx: RouteContext) => {
  const person = signedIn(chat, ctx);
  if (person) return handle(ctx, person.userId, chat.store());
};

export function isManager(ctx: RouteContext, room: Room, userId: string, store: ChatStore): boolean {
  if (store.canManage(room, userId)) return true;
  sendError(ctx.res, 403, { error: 'Only owners and admins can do this.', code: 'forbidden' });
  return false;
}
