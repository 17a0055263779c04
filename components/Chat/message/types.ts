import type { Message, ReplyMetadata } from '@/lib/messages';

export type MessageView = 'room' | 'thread';

/** What the list worked out about a row from its neighbours. */
export interface MessageItemDecorations {
  /** A reply root drawn joined to its agent answer below ("self" for the current user's root). */
  joinedLine?: 'self' | 'other' | null;
  /** The agent answer joined to the root above it. */
  joinedToRoot?: boolean;
  /**
   * The reply summary to draw in place of the message's own: the answer of a joined pair carries the root's less
   * itself; null draws none (the joined root).
   */
  replySummary?: ReplyMetadata | null;
}

export interface MessageItemProps {
  message: Message;
  previousMessage?: Message | null;
  nextMessage?: Message | null;
  roomId: string;
  /** The open thread, when the list shows one. */
  threadRootId?: string | null;
  view: MessageView;
  /** The user may write here (reactions, toolbar, answers, Stop). */
  writable: boolean;
  /** Confirmed member of the room. */
  isMember: boolean;
  /** Drawn without its own header under the previous message. */
  isGrouped?: boolean;
  decorations?: MessageItemDecorations;
  bookmarked?: boolean;
}
