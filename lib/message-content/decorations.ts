import { EMessageCategory, EMessageRole, isReplyRoot, isResponseSlotId, type Message, type ReplyMetadata } from '@/lib/messages';
import { isMediaItem } from './chunks';
import { isGroupedUserMessage, isSameLocalDay } from './grouping';

// What a list row draws around its message, and the key under which rows of one shape share their views.

export type HasUnreadBoundary = (
  lastRead: string | null | undefined,
  messageId: string,
  previousMessageId: string | null | undefined,
  isFirstMessage: boolean,
) => boolean;

export type ReplyLine = 'self' | 'other';

export interface RowDecorationInput {
  message: Message;
  /** The row above (absent for the first row). */
  previous?: Partial<Message> | null;
  /** The row below (absent for the last row; by default the message's nextContext). */
  next?: Partial<Message> | null;
  view: 'room' | 'thread';
  /** The root of the open thread, which the rows below it look past. */
  threadRootId?: string | null;
  repliesEnabled: boolean;
  currentUserId?: string | null;
  /** The read marker's position when the conversation opened. */
  initialLastReadMessageId?: string | null;
  /** This is the conversation's first stored message (known once no older page exists). */
  isFirstMessage?: boolean;
  hasUnreadBoundary?: HasUnreadBoundary;
}

export interface RowDecorations {
  showDateDivider: boolean;
  showUnreadDivider: boolean;
  isGroupedUser: boolean;
  /** A question joined by a line to the agent's answer right under it, or that answer. */
  replyLine: ReplyLine | null;
  /** The answer joined to the root above it (it shows the root's reply summary less itself). */
  isJoinedAnswer: boolean;
  /** The reply summary to draw under this row, when there is one. */
  replySummary: ReplyMetadata | null;
  isBroadcast: boolean;
}

const isAssistant = (m: Partial<Message> | null | undefined) => m?.role === EMessageRole.Assistant;

/** The agent's stored answer in the thread of `root`, right under it. */
export function isJoinedAnswerOf(root: Partial<Message> | null | undefined, answer: Partial<Message> | null | undefined): boolean {
  if (!root?.id || !answer || !isReplyRoot(root as Message)) return false;
  return isAssistant(answer) && answer.threadRootId === root.id && answer.id !== root.id && !answer.isEphemeral;
}

const replyCount = (meta: ReplyMetadata | null | undefined) => (typeof meta?.totalReplyCount === 'number' ? meta.totalReplyCount : 0);

/** The root's reply summary as the joined answer shows it: the answer itself not counted. */
export function withoutJoinedAnswer(meta: ReplyMetadata): ReplyMetadata {
  const participants = Array.isArray(meta.firstParticipantIds) ? meta.firstParticipantIds : [];
  return {
    ...meta,
    totalReplyCount: Math.max(0, replyCount(meta) - 1),
    firstParticipantIds: participants.slice(1),
    uniqueParticipantCount: Math.max(0, (meta.uniqueParticipantCount ?? participants.length) - 1),
  };
}

export function getRowDecorations(input: RowDecorationInput): RowDecorations {
  const { message, view, threadRootId } = input;
  const rawPrevious = input.previous === undefined ? message.previousContext : input.previous;
  const previous = rawPrevious && threadRootId && rawPrevious.id === threadRootId && message.id !== threadRootId ? null : rawPrevious ?? null;

  const showDateDivider = !previous || !isSameLocalDay(previous.timestamp, message.timestamp);
  const showUnreadDivider =
    !!input.hasUnreadBoundary &&
    input.initialLastReadMessageId !== undefined &&
    input.hasUnreadBoundary(input.initialLastReadMessageId, message.id, previous?.id, !!input.isFirstMessage);

  const repliesShown = view === 'room' && input.repliesEnabled;
  let replyLine: ReplyLine | null = null;
  let isJoinedAnswer = false;
  let replySummary: ReplyMetadata | null = null;

  const lineFor = (root: Partial<Message>): ReplyLine => (input.currentUserId && root.userId === input.currentUserId ? 'self' : 'other');

  if (repliesShown && isJoinedAnswerOf(message, input.next === undefined ? message.nextContext : input.next)) {
    replyLine = lineFor(message);
  } else if (repliesShown && previous && isJoinedAnswerOf(previous, message)) {
    replyLine = lineFor(previous);
    isJoinedAnswer = true;
    const rootMeta = previous.replyMetadata;
    const adjusted = rootMeta ? withoutJoinedAnswer(rootMeta) : null;
    replySummary = adjusted && replyCount(adjusted) > 0 ? adjusted : null;
  } else if (repliesShown && isReplyRoot(message) && replyCount(message.replyMetadata) > 0) {
    replySummary = message.replyMetadata ?? null;
  }

  return {
    showDateDivider,
    showUnreadDivider,
    isGroupedUser: isGroupedUserMessage(message, previous),
    replyLine,
    isJoinedAnswer,
    replySummary,
    isBroadcast: !!message.isBroadcast && view === 'room',
  };
}

/** "assistantPending" for a pending status or an empty response slot, "assistant", or "self" / "other". */
function roleKind(message: Message, currentUserId: string | null | undefined): string {
  if (message.role !== EMessageRole.User) {
    const emptySlot = isResponseSlotId(message.id) && (message.content ?? []).length === 0;
    return message.category === EMessageCategory.PendingStatus || emptySlot ? 'assistantPending' : 'assistant';
  }
  return currentUserId && message.userId === currentUserId ? 'self' : 'other';
}

function attachmentBucket(message: Message): string {
  const count = (message.content ?? []).filter((item) => item && isMediaItem(item)).length;
  return count >= 4 ? 'attachments4Plus' : `attachments${count}`;
}

const hasReactions = (message: Message) => Object.values(message.reactions ?? {}).some((r) => (r?.count ?? 0) > 0);

/** Rows with the same key have the same shape, so a recycling list can reuse one row's views for another. */
export function getRowTypeKey(message: Message, decorations: RowDecorations, currentUserId?: string | null): string {
  const marks = [decorations.showDateDivider && 'date', decorations.showUnreadDivider && 'unread', decorations.isGroupedUser && 'groupedUser'].filter(Boolean);
  const replies = [
    decorations.replySummary && 'replyRoot',
    decorations.replyLine && `${decorations.replyLine}Line`,
    decorations.isBroadcast && 'broadcast',
  ].filter(Boolean);
  return [
    roleKind(message, currentUserId),
    marks.length ? marks.join('+') : 'noPeripherals',
    attachmentBucket(message),
    replies.length ? replies.join('+') : 'noReplies',
    hasReactions(message) ? 'reactions' : 'noReactions',
  ].join('-');
}
