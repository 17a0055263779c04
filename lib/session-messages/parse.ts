import type { ContentItem } from '@/lib/messages';

import type { SessionConversation, SessionHistoryPage, SessionMessage } from './types';
import { sortSessionMessages } from './order';

// Reading session messages and history pages off the wire, refusing what the client cannot trust.

export const SESSION_HISTORY_VERSION = 1;
export const SESSION_VERSION_ERROR = 'session.version';
export const SESSION_UNAVAILABLE_ERROR = 'session.unavailable';

export class SessionHistoryError extends Error {
  constructor(
    message: string,
    readonly code: string,
  ) {
    super(message);
    this.name = 'SessionHistoryError';
  }
}

export const isSessionVersionError = (error: unknown) => (error as { code?: unknown } | null)?.code === SESSION_VERSION_ERROR;

const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);

/** A message with an id, a creation time, an integer revision, a content list and a user or assistant role. */
export function toSessionMessage(value: unknown): SessionMessage | null {
  if (!isRecord(value)) return null;
  const { id, createdAt, revision, content, role } = value;
  if (typeof id !== 'string' || id === '' || typeof createdAt !== 'string' || createdAt === '') return null;
  if (!Number.isSafeInteger(revision) || !Array.isArray(content)) return null;
  if (role !== 'user' && role !== 'assistant') return null;
  return { ...value, content: content.filter(isRecord) as ContentItem[] } as SessionMessage;
}

const messagesOf = (value: unknown): SessionMessage[] =>
  Array.isArray(value) ? value.map(toSessionMessage).filter((m): m is SessionMessage => m !== null) : [];

const idOrNull = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/**
 * One reply of the history endpoint as a page. `wentBefore`: the request asked for messages before an anchor, so
 * a reply without a newer cursor continues from its own last message.
 */
export function toSessionHistoryPage(reply: unknown, sessionId: string, wentBefore: boolean, t: (key: string, fallback: string) => string): SessionHistoryPage {
  if (!isRecord(reply) || reply.version !== SESSION_HISTORY_VERSION) {
    throw new SessionHistoryError(t('chats:workSession.history.update', 'Update the app to read this session.'), SESSION_VERSION_ERROR);
  }
  const raw = reply.conversation;
  if (reply.success !== true || !isRecord(raw) || raw.sessionId !== sessionId || typeof raw.workspaceId !== 'string' || raw.workspaceId === '') {
    throw new SessionHistoryError(t('chats:workSession.history.unavailable', 'Session history is unavailable.'), SESSION_UNAVAILABLE_ERROR);
  }
  const messages = sortSessionMessages(messagesOf(raw.messages));
  const conversation: SessionConversation = {
    sessionId,
    workspaceId: raw.workspaceId,
    title: typeof raw.title === 'string' ? raw.title : null,
    messages,
    queuedMessages: messagesOf(raw.queuedMessages).sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0)),
    triggerMessage: toSessionMessage(raw.triggerMessage),
  };
  const fetchedThroughMessageId = messages.length ? messages[messages.length - 1].id : null;
  let nextAfterMessageId = idOrNull(reply.nextAfterMessageId);
  if (wentBefore && !nextAfterMessageId) nextAfterMessageId = fetchedThroughMessageId;
  return { conversation, nextBeforeMessageId: idOrNull(reply.nextBeforeMessageId), nextAfterMessageId, fetchedThroughMessageId };
}
