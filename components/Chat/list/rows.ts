import { isSameDay } from '@/lib/i18n';
import { EMessageRole, type Message } from '@/lib/messages';

// The rows of the message list: each merged message with its neighbours and what is drawn around it.

export interface RowDecorations {
  dateDivider: boolean;
  unreadDivider: boolean;
}

export interface MessageListRow {
  /** The list key: stable across the ephemeral-to-stored swap when the message keeps its id. */
  key: string;
  message: Message;
  previousMessage?: Message;
  nextMessage?: Message;
  index: number;
  decorations: RowDecorations;
  isGrouped: boolean;
}

export interface BuildRowsInput {
  messages: readonly Message[];
  /** The open thread's root: other rows treat it as absent. */
  threadRootId?: string | null;
  /** The read marker's position at open: undefined while unknown, null when nothing was read. */
  lastReadMessageId?: string | null;
  /** The conversation's first stored message, known only once no older page exists. */
  firstMessageId?: string | null;
}

const GROUP_WINDOW_MS = 60000;

const isUser = (m: Pick<Message, 'role'>) => m.role === EMessageRole.User || m.role === 'user';
const isAssistant = (m: Pick<Message, 'role'>) => m.role === EMessageRole.Assistant || m.role === 'assistant';

function close(previous: Pick<Message, 'timestamp'>, message: Pick<Message, 'timestamp'>): boolean {
  const gap = Date.parse(message.timestamp) - Date.parse(previous.timestamp);
  return gap >= 0 && gap <= GROUP_WINDOW_MS && isSameDay(previous.timestamp, message.timestamp);
}

export function isGroupedWithPrevious(message: Message, previous: Message | undefined): boolean {
  if (!previous) return false;
  if (isUser(message) && isUser(previous)) {
    if (!message.userId || message.userId !== previous.userId) return false;
    if (message.scheduledTaskId || previous.scheduledTaskId || message.sentVia || previous.sentVia) return false;
    return close(previous, message);
  }
  if (isAssistant(message) && isAssistant(previous)) return close(previous, message);
  return false;
}

export function hasUnreadBoundaryAt(
  lastRead: string | null | undefined,
  messageId: string,
  previousMessageId: string | undefined,
  isFirstMessage: boolean,
): boolean {
  if (lastRead === undefined) return false;
  if (lastRead === null) return isFirstMessage;
  return !!previousMessageId && previousMessageId <= lastRead && messageId > lastRead;
}

export function buildRows({ messages, threadRootId, lastReadMessageId, firstMessageId }: BuildRowsInput): MessageListRow[] {
  const rows: MessageListRow[] = [];
  for (let index = 0; index < messages.length; index += 1) {
    const message = messages[index];
    let previous: Message | undefined = messages[index - 1];
    if (previous && threadRootId && previous.id === threadRootId) previous = undefined;
    const next = messages[index + 1];
    const isFirst = !!firstMessageId && message.id === firstMessageId;
    rows.push({
      key: message.id,
      message,
      previousMessage: messages[index - 1],
      nextMessage: next,
      index,
      decorations: {
        dateDivider: !previous || !isSameDay(previous.timestamp, message.timestamp),
        unreadDivider: !message.isEphemeral && hasUnreadBoundaryAt(lastReadMessageId, message.id, previous?.id, isFirst),
      },
      isGrouped: isGroupedWithPrevious(message, previous),
    });
  }
  return rows;
}

/** Rows of the same shape share recycled views. */
export function rowTypeOf(row: MessageListRow): string {
  const role = isAssistant(row.message) ? 'assistant' : 'user';
  const marks = [row.decorations.dateDivider && 'date', row.decorations.unreadDivider && 'unread', row.isGrouped && 'grouped'].filter(Boolean);
  return `${role}-${marks.length ? marks.join('+') : 'noPeripherals'}`;
}
