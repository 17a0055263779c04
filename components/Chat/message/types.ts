import type { RowDecorations } from '@/lib/message-content';
import type { Message } from '@/lib/messages';

export type MessageView = 'room' | 'thread';

/**
 * What the list worked out about a row from its neighbours (`getRowDecorations`). The row uses the reply line,
 * the joined answer and the reply summary to draw; the dividers are the list's.
 */
export type MessageItemDecorations = Partial<RowDecorations>;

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
  /** Drawn without its own header under the previous message; worked out from the previous one when not given. */
  isGrouped?: boolean;
  decorations?: MessageItemDecorations;
  bookmarked?: boolean;
  /** The row shows its action bar instead of the hover toolbar. */
  withActionBar?: boolean;
}
