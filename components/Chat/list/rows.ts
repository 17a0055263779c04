import { getRowDecorations, getRowTypeKey, isGroupedAIMessage, type RowDecorations } from '@/lib/message-content';
import type { Message } from '@/lib/messages';
import { hasUnreadBoundary } from '@/lib/read-state';

// The rows of the message list: each merged message with its neighbours and what is drawn around it.

export interface MessageListRow {
  /** The list key: the message id. */
  key: string;
  message: Message;
  previousMessage?: Message;
  nextMessage?: Message;
  decorations: RowDecorations;
  /** Drawn without its own header under the previous message (a person's or the agent's). */
  isGrouped: boolean;
  /** Rows of the same shape share recycled views. */
  typeKey: string;
}

export interface BuildRowsInput {
  messages: readonly Message[];
  view: 'room' | 'thread';
  /** The open thread's root: other rows look past it. */
  threadRootId?: string | null;
  repliesEnabled: boolean;
  currentUserId?: string | null;
  /** The read marker's position at open: undefined while unknown, null when nothing was read. */
  lastReadMessageId?: string | null;
  /** The conversation's first stored message, known only once no older page exists. */
  firstMessageId?: string | null;
}

/**
 * The rows built last time, by message id: an unchanged row keeps its object, so its recycled view skips a render,
 * and a row whose message and neighbours are the same objects as then is not worked out again.
 */
export class RowCache {
  rows = new Map<string, MessageListRow>();
  /** What every row depends on besides its message and neighbours, as of the last build. */
  settings: unknown[] = [];
}

const settingsOf = (input: BuildRowsInput): unknown[] => [input.view, input.threadRootId, input.repliesEnabled, input.currentUserId, input.lastReadMessageId, input.firstMessageId];

function sameDecorations(a: RowDecorations, b: RowDecorations): boolean {
  return (
    a.showDateDivider === b.showDateDivider &&
    a.showUnreadDivider === b.showUnreadDivider &&
    a.isGroupedUser === b.isGroupedUser &&
    a.replyLine === b.replyLine &&
    a.isJoinedAnswer === b.isJoinedAnswer &&
    a.replySummary === b.replySummary &&
    a.isBroadcast === b.isBroadcast
  );
}

function sameRow(a: MessageListRow, b: MessageListRow): boolean {
  return (
    a.message === b.message &&
    a.previousMessage === b.previousMessage &&
    a.nextMessage === b.nextMessage &&
    a.isGrouped === b.isGrouped &&
    a.typeKey === b.typeKey &&
    sameDecorations(a.decorations, b.decorations)
  );
}

// Most rows share a handful of decoration sets and type keys: a long history holds one of each rather than one
// per row.
const sharedDecorations = new Map<string, RowDecorations>();
const sharedTypeKeys = new Map<string, string>();

function shareDecorations(decorations: RowDecorations): RowDecorations {
  if (decorations.replySummary) return decorations;
  const d = decorations;
  const key = `${+d.showDateDivider}${+d.showUnreadDivider}${+d.isGroupedUser}${+d.isJoinedAnswer}${+d.isBroadcast}:${d.replyLine ?? ''}`;
  let shared = sharedDecorations.get(key);
  if (!shared) {
    shared = Object.freeze({ ...decorations });
    sharedDecorations.set(key, shared);
  }
  return shared;
}

function shareTypeKey(typeKey: string): string {
  let shared = sharedTypeKeys.get(typeKey);
  if (shared === undefined) {
    shared = typeKey;
    sharedTypeKeys.set(typeKey, shared);
  }
  return shared;
}

export function buildRows(input: BuildRowsInput, cache?: RowCache): MessageListRow[] {
  const { messages, threadRootId } = input;
  const settings = settingsOf(input);
  // A page that arrives leaves the other rows' inputs as they were: those rows are taken as they stand.
  const settingsKept = !!cache && cache.settings.length === settings.length && settings.every((v, i) => Object.is(v, cache.settings[i]));
  const rows = messages.map((message, index) => {
    const previousMessage = messages[index - 1];
    const nextMessage = messages[index + 1];
    const held = cache?.rows.get(message.id);
    if (settingsKept && held && held.message === message && held.previousMessage === previousMessage && held.nextMessage === nextMessage) return held;
    const decorations = shareDecorations(getRowDecorations({
      message,
      previous: previousMessage ?? null,
      next: nextMessage ?? null,
      view: input.view,
      threadRootId,
      repliesEnabled: input.repliesEnabled,
      currentUserId: input.currentUserId,
      initialLastReadMessageId: message.isEphemeral ? undefined : input.lastReadMessageId,
      isFirstMessage: !!input.firstMessageId && message.id === input.firstMessageId,
      hasUnreadBoundary,
    }));
    const lookedPast = previousMessage && threadRootId && previousMessage.id === threadRootId && message.id !== threadRootId;
    const isGrouped = decorations.isGroupedUser || isGroupedAIMessage(message, lookedPast ? null : (previousMessage ?? null));
    const row: MessageListRow = {
      key: message.id,
      message,
      previousMessage,
      nextMessage,
      decorations,
      isGrouped,
      typeKey: shareTypeKey(getRowTypeKey(message, decorations, input.currentUserId)),
    };
    return held && sameRow(held, row) ? held : row;
  });
  if (cache) {
    // Updated in place: a page on a long history would otherwise rebuild the whole map each time.
    for (const row of rows) if (cache.rows.get(row.key) !== row) cache.rows.set(row.key, row);
    if (cache.rows.size > rows.length) cache.rows = new Map(rows.map((row) => [row.key, row]));
    cache.settings = settings;
  }
  return rows;
}
