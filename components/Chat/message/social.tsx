import React, { useCallback } from 'react';

import { QuickReactionBar, ReactionsRow, ReactionsView } from '@/components/Chat/reactions';
import { useBookmarkMessage, useDeleteMessageBookmark } from '@/lib/bookmarks';
import type { Message } from '@/lib/messages';

// The reactions and bookmarks a row uses, gathered in one place so the row's files name only what they draw.

export interface RowReactionsProps {
  message: Message;
  roomId: string;
  onViewReactions: (emoji?: string) => void;
  disabled?: boolean;
}

export function RowReactions({ message, roomId, onViewReactions, disabled }: RowReactionsProps) {
  return <ReactionsRow message={message} roomId={roomId} onViewReactions={onViewReactions} disabled={disabled} canAdd={!message.isDeleted} />;
}

export interface RowReactionsViewProps {
  message: Message;
  roomId: string;
  open: boolean;
  emoji?: string;
  onClose: () => void;
}

export function RowReactionsView({ message, roomId, open, emoji, onClose }: RowReactionsViewProps) {
  return <ReactionsView message={message} roomId={roomId} isOpen={open} initialEmoji={emoji} onClose={onClose} />;
}

export function RowQuickReactions({ message, roomId, onSelected }: { message: Message; roomId: string; onSelected?: () => void }) {
  return <QuickReactionBar message={message} roomId={roomId} onSelected={onSelected ? () => onSelected() : undefined} />;
}

/** Bookmark or remove the bookmark of one message (optimistic, with its toasts). */
export function useRowBookmark(roomId: string, messageId: string, bookmarked: boolean): { available: boolean; toggle: () => void } {
  const add = useBookmarkMessage(roomId);
  const remove = useDeleteMessageBookmark();
  const { mutate: addBookmark } = add;
  const { mutate: removeBookmark } = remove;
  const toggle = useCallback(() => {
    if (bookmarked) removeBookmark({ roomId, messageId });
    else addBookmark(messageId);
  }, [bookmarked, roomId, messageId, addBookmark, removeBookmark]);
  return { available: !!roomId, toggle };
}
