import { useMutation } from '@tanstack/react-query';
import { useCallback } from 'react';

import { addReaction, applyMessageReactions, removeReaction, type ReactionsReply, type Reactions } from '@/lib/messages';
import { useGetRoomMeta } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { hasReacted } from './tabs';

// Not optimistic: the service's answer is applied with its time, so a reaction_update that was already on its
// way with an older time cannot put the old reactions back.

export function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id ?? undefined;
  } catch {
    return undefined;
  }
}

export interface UseReactionsResult {
  handleReactionSelect: (emoji: string, reactions: Reactions | null | undefined) => void;
  isAdding: boolean;
  isRemoving: boolean;
}

export function useReactions(messageId: string, roomId: string): UseReactionsResult {
  const meta = useGetRoomMeta(roomId);
  const isMember = meta.data?.isMember === true;
  const apply = useCallback((reply: ReactionsReply) => applyMessageReactions(roomId, messageId, reply.reactions, reply.timestamp), [roomId, messageId]);
  const add = useMutation({
    mutationFn: (emoji: string) => addReaction(roomId, messageId, emoji),
    onSuccess: apply,
    onError: (error) => console.error('Failed to add reaction:', error),
  });
  const remove = useMutation({
    mutationFn: (emoji: string) => removeReaction(roomId, messageId, emoji),
    onSuccess: apply,
    onError: (error) => console.error('Failed to remove reaction:', error),
  });
  const { mutate: addMutate } = add;
  const { mutate: removeMutate } = remove;
  const handleReactionSelect = useCallback(
    (emoji: string, reactions: Reactions | null | undefined) => {
      const userId = currentUserId();
      if (!userId || !isMember) return;
      if (hasReacted(reactions?.[emoji], userId)) removeMutate(emoji);
      else addMutate(emoji);
    },
    [isMember, addMutate, removeMutate],
  );
  return { handleReactionSelect, isAdding: add.isPending, isRemoving: remove.isPending };
}
