import type { Message } from './types';

// Message ids of the service are version-7 UUIDs: their text order is their time order. Ids are compared in lower
// case, so an id that arrives in upper or mixed case still sorts by time.

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** The time of a time-ordered id as ISO text; nothing for any other id. */
export function getUUIDv7Timestamp(id: string | null | undefined): string | undefined {
  if (typeof id !== 'string' || !UUID_V7.test(id)) return undefined;
  const ms = parseInt(id.slice(0, 8) + id.slice(9, 13), 16);
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? undefined : date.toISOString();
}

export function isTimeOrderedMessageId(id: string | null | undefined): boolean {
  return getUUIDv7Timestamp(id) !== undefined;
}

/** The sort key of an id: its lower-case text. */
export function idSortKey(id: string): string {
  return id.toLowerCase();
}

/** Text order of two ids (negative, 0 or positive). */
export function compareMessageIds(a: string, b: string): number {
  const x = idSortKey(a);
  const y = idSortKey(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

/** A read position only moves forward; with an id that is not time-ordered nothing can be told, so it moves. */
export function readPositionAdvances(next: string | null | undefined, current: string | null | undefined): boolean {
  if (current === null || current === undefined || current === '') return true;
  if (!next || !isTimeOrderedMessageId(next) || !isTimeOrderedMessageId(current)) return true;
  return compareMessageIds(next, current) > 0;
}

// ---- client-made ids (never sent to the service as message ids)

export const PLACEHOLDER_MESSAGE_ID = '1';
export const RESPONSE_SLOT_SUFFIX = '_response_slot';
export const ERROR_MESSAGE_SUFFIX = '_error';
export const UNKNOWN_ERROR_MESSAGE_ID = 'unknown_error';

export function responseSlotId(triggeringMessageId: string): string {
  return `${triggeringMessageId}${RESPONSE_SLOT_SUFFIX}`;
}

export function isResponseSlotId(id: string): boolean {
  return id.endsWith(RESPONSE_SLOT_SUFFIX);
}

/** The triggering message id of a response slot id. */
export function triggeringIdOfResponseSlot(slotId: string): string {
  return slotId.slice(0, -RESPONSE_SLOT_SUFFIX.length);
}

export function errorMessageId(originalMessageId?: string | null): string {
  return originalMessageId ? `${originalMessageId}${ERROR_MESSAGE_SUFFIX}` : UNKNOWN_ERROR_MESSAGE_ID;
}

/** The creation time of a client-made message: UTC, written "+00:00" as the service writes it. */
export function clientMessageTimestamp(date: Date = new Date()): string {
  return date.toISOString().replace(/Z$/, '+00:00');
}

// ---- the product's own agent

export const CORVESSA_ID = '00000000-0000-0000-0000-000000000001';
const AGENT_USER_IDS = new Set([CORVESSA_ID, '3eb9191e-e35a-5b19-ab9a-5e4526c482d0', 'ca3b0c39-df09-5de3-929f-ac9b5b34d2a2']);
export const CORVESSA_AGENT_EMAIL = 'corvessa@corvessa.chat';

export function isCorvessaUser(userId: string | null | undefined): boolean {
  return typeof userId === 'string' && AGENT_USER_IDS.has(userId.toLowerCase());
}

export const CORVESSA_USER = Object.freeze({ id: CORVESSA_ID, name: 'Corvessa', email: CORVESSA_AGENT_EMAIL });

/** Laid under every parsed or client-made agent message, so a message without its own author shows the agent. */
export const CORVESSA_USER_MESSAGE_FIELDS = Object.freeze({
  userId: CORVESSA_USER.id,
  userName: CORVESSA_USER.name,
  userEmail: CORVESSA_USER.email,
});

// ---- threads

export function isReplyRoot(message: Pick<Message, 'id' | 'threadRootId'>): boolean {
  return !message.threadRootId || message.threadRootId === message.id;
}

export function isReply(message: Pick<Message, 'id' | 'threadRootId'>): boolean {
  return !isReplyRoot(message);
}
