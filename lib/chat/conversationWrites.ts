import type { AgentSession } from '@/lib/agent-sessions';
import {
  EMessageCategory,
  EMessageRole,
  EMessageType,
  addLocalMessageId,
  addStreamingMessageId,
  clientMessageTimestamp,
  ephemeralIdsKey,
  getEphemeralIdsByKey,
  getMessage,
  isCorvessaUser,
  removeFromSorted1dList,
  removeMessages,
  responseSlotId,
  setMessage,
  updateMessage,
  type Message,
} from '@/lib/messages';

import { buildResponseSlot, buildSlotContent, type StreamItem } from './responseSlot';

// The chat's writes to the message store and the id pages: stored messages placed in the room's or a thread's
// pages, the local copies of sends, and the slots of streaming answers.

export interface ChatUser {
  id: string;
  name?: string;
  email?: string;
}

export interface SendRequest {
  message: string;
  originalMessageId: string;
  threadRootId?: string | null;
}

export interface WriteContext {
  storeId: string;
  /** The thread the conversation shows; none for the room itself. */
  threadRootId: string | null;
  repliesOn(): boolean;
  currentUser(): ChatUser | null | undefined;
  /** Writes the id pages of the room (null) or of a thread. */
  insertId(threadRootId: string | null, id: string): void;
  removeId(threadRootId: string | null, id: string): void;
  now(): number;
}

type Data = Record<string, unknown>;

const str = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

/** The thread a message answers in: its threadRootId when that is not its own id. */
export function responseScopeOf(message: Pick<Message, 'id' | 'threadRootId'>): string | undefined {
  return message.threadRootId && message.threadRootId !== message.id ? message.threadRootId : undefined;
}

export function addUserMessage(ctx: WriteContext, message: Message): void {
  const repliesOn = ctx.repliesOn();
  const scope = responseScopeOf(message);
  setMessage(ctx.storeId, message);
  if (repliesOn && scope) ctx.insertId(scope, message.id);
  if (!repliesOn || message.isBroadcast || !scope) ctx.insertId(null, message.id);
}

export function addAiMessage(ctx: WriteContext, message: Message): void {
  const scope = responseScopeOf(message);
  if (!scope) {
    if (!message.scheduledTaskId) {
      console.warn('AI message received without threadRootId', message);
      return;
    }
    setMessage(ctx.storeId, message);
    ctx.insertId(null, message.id);
    return;
  }
  setMessage(ctx.storeId, message);
  if (ctx.repliesOn()) {
    ctx.insertId(scope, message.id);
    if (message.isBroadcast && message.triggeringMessageId === scope) ctx.insertId(null, message.id);
  } else {
    ctx.insertId(null, message.id);
  }
}

export function deleteMessage(ctx: WriteContext, id: string): void {
  const stored = getMessage(ctx.storeId, id);
  const meta = stored?.replyMetadata;
  if (stored && !stored.isEphemeral && (meta?.totalReplyCount ?? 0) > 0) {
    const agentOnly = meta?.uniqueParticipantCount === 1 && isCorvessaUser(meta?.firstParticipantIds?.[0]);
    if (!agentOnly) {
      updateMessage(ctx.storeId, id, { isDeleted: true });
      return;
    }
  }
  removeMessages(ctx.storeId, [id]);
  ctx.removeId(null, id);
  ctx.removeId(id, id);
  const scope = stored ? responseScopeOf(stored) : undefined;
  if (scope) ctx.removeId(scope, id);
}

export function applyReplyMetadata(ctx: WriteContext, event: Data): void {
  const root = str(event.threadRootId);
  if (!root) return;
  updateMessage(ctx.storeId, root, {
    replyMetadata: {
      totalReplyCount: event.totalReplyCount as number,
      firstParticipantIds: event.firstParticipantIds as string[],
      uniqueParticipantCount: event.uniqueParticipantCount as number,
      lastActivityAt: event.lastActivityAt as string,
      aiSummary: event.aiSummary,
      isAiReplyingThreadRootMsg: event.isAiReplyingThreadRootMsg as boolean,
      displayReplyMetadata: event.displayReplyMetadata,
    },
  });
}

export function slotThread(ctx: WriteContext, threadRootId: string | null): string | null {
  return ctx.repliesOn() ? threadRootId : null;
}

export function putSlot(ctx: WriteContext, trigger: string, threadRootId: string | null, category: EMessageCategory, chunk?: Data): void {
  const id = responseSlotId(trigger);
  const previous = getMessage(ctx.storeId, id);
  const content = chunk
    ? Array.isArray(chunk.messagesUntilNow)
      ? buildSlotContent(chunk.messagesUntilNow as StreamItem[])
      : [{ type: EMessageType.Text, text: String(chunk.content ?? ''), streamIndex: 0 }]
    : [];
  const slot = buildResponseSlot(
    {
      triggeringMessageId: trigger,
      threadRootId,
      category,
      content,
      agentSession: chunk?.agentSession as AgentSession | undefined,
      agentSessionSummary: chunk?.agentSessionSummary as Message['agentSessionSummary'],
      now: new Date(ctx.now()),
    },
    previous,
  );
  setMessage(ctx.storeId, slot);
  addStreamingMessageId(ctx.storeId, slotThread(ctx, threadRootId), id);
}

export function removeSlot(ctx: WriteContext, trigger: string): void {
  const id = responseSlotId(trigger);
  const held = getMessage(ctx.storeId, id);
  for (const thread of new Set([null, ctx.threadRootId, held?.threadRootId ?? null])) {
    const ids = getEphemeralIdsByKey(ephemeralIdsKey(ctx.storeId, thread));
    if (ids?.streamingMessageIds.includes(id)) ids.streamingMessageIds = removeFromSorted1dList(ids.streamingMessageIds, id);
  }
  if (held) removeMessages(ctx.storeId, [id]);
}

/** The user's message shown at once, until the stored copy arrives. */
export function addOptimistic(ctx: WriteContext, request: SendRequest): void {
  const user = ctx.currentUser();
  if (!user) {
    console.warn('Cannot add user message: currentUser is null. Message will not be shown optimistically.');
    return;
  }
  const thread = request.threadRootId ?? null;
  const message: Message = {
    id: request.originalMessageId,
    content: [{ type: EMessageType.Text, text: request.message, streamIndex: 0 }],
    role: EMessageRole.User,
    type: EMessageType.Text,
    timestamp: clientMessageTimestamp(new Date(ctx.now())),
    editedAt: null,
    userId: user.id,
    userName: user.name,
    userEmail: user.email,
    category: EMessageCategory.Response,
    triggeringMessageId: '',
    threadRootId: thread,
    isDeleted: false,
    isEphemeral: true,
  };
  setMessage(ctx.storeId, message);
  addLocalMessageId(ctx.storeId, ctx.repliesOn() && thread ? thread : null, message.id);
}

export function removeLocal(ctx: WriteContext, id: string): void {
  const held = getMessage(ctx.storeId, id);
  for (const thread of new Set([null, ctx.threadRootId, held?.threadRootId ?? null])) {
    const ids = getEphemeralIdsByKey(ephemeralIdsKey(ctx.storeId, thread));
    if (ids?.localMessageIds.includes(id)) ids.localMessageIds = removeFromSorted1dList(ids.localMessageIds, id);
  }
  if (held?.isEphemeral) removeMessages(ctx.storeId, [id]);
}
