import { EErrorCode } from '@/lib/realtime';

import { clientMessageTimestamp, CORVESSA_USER_MESSAGE_FIELDS } from './ids';
import { insertToSorted1dList } from './sortedIds';
import { getEphemeralIdsByKey, getMessage, setLocalMessageIdsByKey, setMessage } from './store';
import type { Message } from './types';

// Turns a "send_request_expired" error into an error line under the unsent message, through a narrow port over
// the message store (tests install their own).

export interface LocalMessage {
  id: string;
  isEphemeral?: boolean;
  threadRootId?: string | null;
  [key: string]: unknown;
}

export interface ExpiredSendMessageStore {
  getMessage(storeId: string, messageId: string): LocalMessage | undefined;
  /** Local ids of a thread key: store id, ":", thread root id or "root". */
  getLocalMessageIds(threadKey: string): readonly string[] | undefined;
  setMessage(storeId: string, message: LocalMessage): void;
  setLocalMessageIds(threadKey: string, ids: string[]): void;
}

export const messageStorePort: ExpiredSendMessageStore = {
  getMessage: (storeId, messageId) => getMessage(storeId, messageId) as LocalMessage | undefined,
  getLocalMessageIds: (threadKey) => getEphemeralIdsByKey(threadKey)?.localMessageIds,
  setMessage: (storeId, message) => setMessage(storeId, message as unknown as Message),
  setLocalMessageIds: setLocalMessageIdsByKey,
};

let store: ExpiredSendMessageStore | undefined = messageStorePort;

export function setExpiredSendMessageStore(next: ExpiredSendMessageStore | undefined): void {
  store = next;
}

/** The product's own author of the messages the client makes. */
export const SYSTEM_USER = CORVESSA_USER_MESSAGE_FIELDS;

export interface ErrorMessageInput {
  originalMessageId: string;
  message: string;
  threadRootId?: string | null;
  now?: Date;
}

export function generateErrorMessage({ originalMessageId, message, threadRootId, now = new Date() }: ErrorMessageInput): LocalMessage {
  return {
    id: `${originalMessageId}_error`,
    content: [{ type: 'text', text: message, streamIndex: 0 }],
    role: 'system',
    type: 'text',
    timestamp: clientMessageTimestamp(now),
    editedAt: null,
    category: 'error',
    streamIndex: 0,
    triggeringMessageId: originalMessageId,
    isEphemeral: true,
    threadRootId: threadRootId ?? null,
    isDeleted: false,
    ...SYSTEM_USER,
  };
}

const CHANNEL_CHAT_KEY = /^channel:(.+)::chat$/;

export function cacheExpiredSendError(streamKey: string, data: unknown, messages: ExpiredSendMessageStore | undefined = store): void {
  if (!messages || data === null || typeof data !== 'object') return;
  const error = data as { code?: unknown; originalMessageId?: unknown; message?: unknown };
  if (error.code !== EErrorCode.SendRequestExpired) return;
  if (typeof error.originalMessageId !== 'string' || typeof error.message !== 'string') return;
  const room = CHANNEL_CHAT_KEY.exec(streamKey);
  if (!room) return;
  const roomId = room[1];
  const original = messages.getMessage(roomId, error.originalMessageId);
  if (!original || original.isEphemeral !== true) return;
  const threadKeys = [`${roomId}:root`];
  if (original.threadRootId) threadKeys.push(`${roomId}:${original.threadRootId}`);
  const holding = threadKeys.filter((key) => messages.getLocalMessageIds(key)?.includes(original.id));
  if (holding.length === 0) return;
  const line = generateErrorMessage({
    originalMessageId: original.id,
    message: error.message,
    threadRootId: original.threadRootId,
  });
  messages.setMessage(roomId, line);
  for (const key of holding) messages.setLocalMessageIds(key, insertToSorted1dList(messages.getLocalMessageIds(key) ?? [], line.id));
}
