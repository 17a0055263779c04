import { withQuery } from '@/lib/api';
import { ERoomMain, ERoomTab, SENT_LIST_ROUTE, SENT_ROUTE, SESSIONS_ROUTE, SHARE_SLUG, TASKS_ROUTE, getRoomRoute } from '@/lib/routes';

// Where the rows of the task, sent and session lists lead.

export interface SentMessageRouteOptions {
  roomId: string;
  messageId?: string | null;
  threadRootId?: string | null;
  /** The task view (/t) rather than the sent list. */
  tasksOnly?: boolean;
  filter?: string | null;
}

/** The sent message in its room: inside the Tasks tab for the task view, else in the Activities tab. */
export function getSentMessageRoute(taskId: string, { roomId, messageId, threadRootId, tasksOnly = false, filter }: SentMessageRouteOptions): string {
  const reply = !!threadRootId && threadRootId !== messageId;
  const main = reply ? ERoomMain.Replies : ERoomMain.Channel;
  if (!tasksOnly) {
    return getRoomRoute(roomId, ERoomTab.Activities, {
      messageId,
      threadRootId: reply ? threadRootId : null,
      main,
      returnTo: SENT_LIST_ROUTE,
      returnFrom: 'main',
    });
  }
  const query: Record<string, string> = { filter: filter || 'all' };
  if (messageId) query.messageId = messageId;
  if (reply && threadRootId) query.threadRootId = threadRootId;
  query.main = main;
  return withQuery(`${TASKS_ROUTE}/${encodeURIComponent(taskId)}/r/${encodeURIComponent(roomId)}`, query);
}

export function getTaskListRoute(filter?: string | null): string {
  return withQuery(TASKS_ROUTE, { filter: filter || 'all' });
}

export function getSentTaskListRoute(filter?: string | null): string {
  return withQuery(SENT_ROUTE, { filter: filter || 'all' });
}

/** A shared document's own conversation, open at the message. */
export function getShareDocumentConversationRoute(shareId: string, messageId: string | null | undefined, returnTo: string): string {
  const query: Record<string, string> = { conversation: 'document' };
  if (messageId) query.shareMessageId = messageId;
  query.returnTo = returnTo;
  return withQuery(`${SHARE_SLUG}/${encodeURIComponent(shareId)}`, query);
}

export function getWorkSessionRoute(sessionId: string): string {
  return `${SESSIONS_ROUTE}/${encodeURIComponent(sessionId)}`;
}
