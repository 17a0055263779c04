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
  index: number;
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

export function buildRows(input: BuildRowsInput): MessageListRow[] {
  const { messages, threadRootId } = input;
  return messages.map((message, index) => {
    const previousMessage = messages[index - 1];
    const nextMessage = messages[index + 1];
    const decorations = getRowDecorations({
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
    });
    const lookedPast = previousMessage && threadRootId && previousMessage.id === threadRootId && message.id !== threadRootId;
    const isGrouped = decorations.isGroupedUser || isGroupedAIMessage(message, lookedPast ? null : (previousMessage ?? null));
    return {
      key: message.id,
      message,
      previousMessage,
      nextMessage,
      index,
      decorations,
      isGrouped,
      typeKey: getRowTypeKey(message, decorations, input.currentUserId),
    };
  });
}
