import type { Message } from '@/lib/messages';

// The reactions and bookmarks a row uses, gathered here so the row does not depend on their inside.

export interface RowReactionsProps {
  message: Message;
  roomId: string;
  onViewReactions: (emoji?: string) => void;
}

export function RowReactions(_props: RowReactionsProps) {
  return null;
}

export interface RowReactionsViewProps {
  message: Message;
  roomId: string;
  open: boolean;
  emoji?: string;
  onClose: () => void;
}

export function RowReactionsView(_props: RowReactionsViewProps) {
  return null;
}

export function RowQuickReactions(_props: { message: Message; roomId: string; onSelected?: () => void }) {
  return null;
}

export function useRowBookmark(_roomId: string, _messageId: string, _bookmarked: boolean): { available: boolean; toggle: () => void } {
  return { available: false, toggle: () => undefined };
}
