import type { ContentItem } from '@/lib/messages';

// A message of a work session as the history endpoint and the session stream deliver it (keys camel-cased).

export type SessionMessageRole = 'user' | 'assistant';

export interface SessionMessage {
  id: string;
  /** Higher wins between two copies of one message. */
  revision: number;
  createdAt: string;
  /** When the agent took the message in; null while it is queued. */
  receivedAt?: string | null;
  role: SessionMessageRole;
  authorId?: string | null;
  /** The request id of the user's submission that became this message. */
  clientSubmissionId?: string | null;
  sourceMessageId?: string | null;
  streamId?: string | null;
  /** Assistant output that cannot be read. */
  unavailable?: boolean;
  isDeleted?: boolean;
  isStreaming?: boolean;
  answersQuestionId?: string | null;
  content: ContentItem[];
  groundingMetadata?: unknown;
  [key: string]: unknown;
}

export interface SessionConversation {
  sessionId: string;
  workspaceId: string;
  title?: string | null;
  messages: SessionMessage[];
  queuedMessages: SessionMessage[];
  triggerMessage?: SessionMessage | null;
}

/** One page of the session's history, as the client keeps it. */
export interface SessionHistoryPage {
  conversation: SessionConversation;
  nextBeforeMessageId: string | null;
  nextAfterMessageId: string | null;
  /** The id of the last message the page holds. */
  fetchedThroughMessageId: string | null;
}

export type SessionHistoryDirection = 'before' | 'after' | 'around';

export interface SessionHistoryPageParam {
  direction: SessionHistoryDirection;
  anchorMessageId: string | null;
}
