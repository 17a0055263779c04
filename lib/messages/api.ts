import { apiFetch, keysToCamelCase, versionedPath, withQuery } from '@/lib/api';

import { CORVESSA_USER_MESSAGE_FIELDS } from './ids';
import type { PageDirection } from './sortedIds';
import type { Message, Reactions } from './types';

// The messages API. Paths are versioned once, when the module loads.

export const MESSAGES_PATH = versionedPath('/api/messages');

const seg = encodeURIComponent;
const roomPath = (roomId: string) => `${MESSAGES_PATH}/${seg(roomId)}`;

const AUTHOR_FIELDS = Object.keys(CORVESSA_USER_MESSAGE_FIELDS) as (keyof typeof CORVESSA_USER_MESSAGE_FIELDS)[];

/** A message from the service: camelCase keys, with the agent as author where it names none. */
export function parseMessage(raw: unknown): Message {
  const message = keysToCamelCase<Message>(raw ?? {});
  const parsed: Message = { ...CORVESSA_USER_MESSAGE_FIELDS, ...message };
  for (const field of AUTHOR_FIELDS) {
    if (parsed[field] === null || parsed[field] === undefined) parsed[field] = CORVESSA_USER_MESSAGE_FIELDS[field];
  }
  return parsed;
}

// ---- history

export interface HistoryRequest {
  roomId: string;
  limit: number;
  direction: PageDirection;
  anchorMessageId?: string;
  signal?: AbortSignal;
}

export interface MessagesPage {
  messages: Message[];
  nextBeforeMessageId?: string;
  nextAfterMessageId?: string;
}

export interface ReplyMessagesPage extends MessagesPage {
  replyRootMessage: Message | Record<string, never>;
}

interface RawHistory {
  conversation?: {
    messages?: unknown[];
    replyRootMessage?: unknown;
    nextBeforeMessageId?: string | null;
    nextAfterMessageId?: string | null;
  };
  nextBeforeMessageId?: string | null;
  nextAfterMessageId?: string | null;
}

function cursor(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function historyPage(reply: RawHistory): MessagesPage {
  const conversation = reply?.conversation ?? {};
  const page: MessagesPage = { messages: (conversation.messages ?? []).map(parseMessage) };
  const before = cursor(reply?.nextBeforeMessageId) ?? cursor(conversation.nextBeforeMessageId);
  const after = cursor(reply?.nextAfterMessageId) ?? cursor(conversation.nextAfterMessageId);
  if (before) page.nextBeforeMessageId = before;
  if (after) page.nextAfterMessageId = after;
  return page;
}

export function getMessages(request: HistoryRequest & { repliesView?: boolean }): Promise<MessagesPage> {
  const path = withQuery(`${roomPath(request.roomId)}/history`, {
    limit: request.limit,
    direction: request.direction,
    anchor_message_id: request.anchorMessageId,
    include_deleted: false,
    replies_view: !!request.repliesView,
  });
  return apiFetch<RawHistory, MessagesPage>(path, { signal: request.signal }, historyPage);
}

export function getReplyMessages(request: HistoryRequest & { threadRootId: string }): Promise<ReplyMessagesPage> {
  const path = withQuery(`${roomPath(request.roomId)}/replies/${seg(request.threadRootId)}/history`, {
    limit: request.limit,
    direction: request.direction,
    anchor_message_id: request.anchorMessageId,
    include_deleted: false,
  });
  return apiFetch<RawHistory, ReplyMessagesPage>(path, { signal: request.signal }, (reply) => {
    const root = reply?.conversation?.replyRootMessage;
    return { ...historyPage(reply), replyRootMessage: root ? parseMessage(root) : {} };
  });
}

export function getMessage(roomId: string, messageId: string): Promise<{ message: Message }> {
  return apiFetch<{ message?: unknown }, { message: Message }>(`${roomPath(roomId)}/${seg(messageId)}`, {}, (reply) => ({
    message: parseMessage(reply?.message),
  }));
}

export interface MessagePermissions {
  canEdit: boolean;
  canDelete: boolean;
}

export function getCanEditMessage(roomId: string, messageId: string): Promise<MessagePermissions> {
  return apiFetch<Partial<MessagePermissions>, MessagePermissions>(`${roomPath(roomId)}/messages/${seg(messageId)}/permissions`, {}, (reply) => ({
    canEdit: reply?.canEdit === true,
    canDelete: reply?.canDelete === true,
  }));
}

// ---- changes

/** The message id travels in the query string: a DELETE carries no body. */
export async function deleteMessage(roomId: string, messageId: string): Promise<void> {
  await apiFetch(withQuery(`${roomPath(roomId)}/delete`, { message_id: messageId }), { method: 'DELETE' });
}

export interface EditMessageBody {
  messageText: string;
  existingAttachments?: unknown[];
  filePaths?: string[];
}

export async function editMessage(roomId: string, messageId: string, body: EditMessageBody): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/edit/${seg(messageId)}`, {
    method: 'PATCH',
    body: { message_text: body.messageText, existing_attachments: body.existingAttachments, file_paths: body.filePaths },
  });
}

export interface ReactionsReply {
  reactions: Reactions;
  timestamp: string;
}

function react(roomId: string, messageId: string, emoji: string, action: 'add' | 'remove'): Promise<ReactionsReply> {
  // The emoji is a value, never a key: nothing to convert.
  return apiFetch<ReactionsReply>(`${roomPath(roomId)}/${seg(messageId)}/reactions`, { method: 'POST', body: { emoji, action } });
}

export function addReaction(roomId: string, messageId: string, emoji: string): Promise<ReactionsReply> {
  return react(roomId, messageId, emoji, 'add');
}

export function removeReaction(roomId: string, messageId: string, emoji: string): Promise<ReactionsReply> {
  return react(roomId, messageId, emoji, 'remove');
}

// ---- bookmarks

export async function bookmarkMessage(roomId: string, messageId: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/${seg(messageId)}/bookmark`, { method: 'POST' });
}

export async function deleteMessageBookmark(roomId: string, messageId: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/${seg(messageId)}/bookmark`, { method: 'DELETE' });
}

export interface MessageBookmark {
  message: Message;
  [key: string]: unknown;
}

export interface MessageBookmarksPage {
  bookmarks: MessageBookmark[];
  hasMore: boolean;
  nextCursor: string | null;
}

export interface MessageBookmarksRequest {
  scope?: string;
  cursor?: string | null;
  limit?: number;
}

export function getMessageBookmarks(request: MessageBookmarksRequest = {}): Promise<MessageBookmarksPage> {
  const path = withQuery(`${MESSAGES_PATH}/bookmarks`, {
    scope: request.scope && request.scope !== 'all' ? request.scope : undefined,
    cursor: request.cursor || undefined,
    limit: request.limit ?? undefined,
  });
  return apiFetch<{ bookmarks?: { message?: unknown }[]; hasMore?: boolean; nextCursor?: string | null }, MessageBookmarksPage>(path, {}, (reply) => ({
    bookmarks: (reply?.bookmarks ?? []).map((bookmark) => ({ ...bookmark, message: parseMessage(bookmark.message) })),
    hasMore: reply?.hasMore === true,
    nextCursor: reply?.nextCursor ?? null,
  }));
}

export function getMessageBookmarkIds(roomId: string): Promise<{ messageIds: string[] }> {
  return apiFetch<{ messageIds?: string[] }, { messageIds: string[] }>(`${roomPath(roomId)}/bookmarks/ids`, {}, (reply) => ({
    messageIds: reply?.messageIds ?? [],
  }));
}

// ---- feedback

export const MESSAGE_FEEDBACK_ISSUES = ['bug', 'factually_incorrect', 'incomplete_response', 'memory', 'report', 'other'] as const;
export type MessageFeedbackIssue = (typeof MESSAGE_FEEDBACK_ISSUES)[number];

export interface MessageFeedback {
  roomId: string;
  messageId: string;
  rating: 'good' | 'bad';
  issueType?: MessageFeedbackIssue;
  details?: string;
}

export async function submitMessageFeedback(feedback: MessageFeedback): Promise<void> {
  const details = feedback.details?.trim();
  await apiFetch(`${roomPath(feedback.roomId)}/${seg(feedback.messageId)}/feedback`, {
    method: 'PUT',
    body: {
      rating: feedback.rating,
      issue_type: feedback.rating === 'bad' ? feedback.issueType : undefined,
      details: details || undefined,
    },
  });
}
