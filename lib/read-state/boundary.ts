import { compareMessageIds, isTimeOrderedMessageId, type Message } from '@/lib/messages';

// Where the unread messages of a conversation begin. A read position is a message id (null: nothing was ever read;
// undefined: not known yet); ids are compared by their text, which is their time order.

export type UnreadBoundary = { kind: 'loaded'; index: number; count: number } | { kind: 'older'; count: number };

/** Whether the unread divider belongs above this message. */
export function hasUnreadBoundary(
  lastRead: string | null | undefined,
  messageId: string,
  previousMessageId: string | null | undefined,
  isFirstMessage: boolean,
): boolean {
  if (lastRead === null) return isFirstMessage;
  if (!lastRead || !previousMessageId) return false;
  return compareMessageIds(previousMessageId, lastRead) <= 0 && compareMessageIds(messageId, lastRead) > 0;
}

/**
 * The boundary among the loaded messages (oldest first) with the number of unread stored messages after it, or, when
 * it lies in an older page not loaded yet, a lower bound of that number.
 */
export function locateUnreadBoundary(
  messages: readonly Message[],
  lastRead: string | null | undefined,
  firstMessageId: string | null | undefined,
  hasOlderPage: boolean,
): UnreadBoundary | null {
  if (lastRead === undefined) return null;
  let count = 0;
  for (let index = messages.length - 1; index >= 0; index -= 1) {
    const message = messages[index];
    if (!message.isEphemeral) count += 1;
    const previousId = message.previousContext?.id;
    if (hasUnreadBoundary(lastRead, message.id, previousId, !!firstMessageId && message.id === firstMessageId)) {
      return count > 0 ? { kind: 'loaded', index, count } : null;
    }
    if (lastRead !== null && !message.isEphemeral && isTimeOrderedMessageId(message.id) && compareMessageIds(message.id, lastRead) <= 0) {
      return null;
    }
  }
  if (lastRead === null || !hasOlderPage) return null;
  const oldestStored = messages.find((message) => !message.isEphemeral);
  if (!oldestStored || !isTimeOrderedMessageId(oldestStored.id) || !isTimeOrderedMessageId(lastRead)) return null;
  return compareMessageIds(lastRead, oldestStored.id) < 0 ? { kind: 'older', count } : null;
}
