import React, { memo, useCallback, useMemo } from 'react';
import { View } from 'react-native';

import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { currentUserId, hasReacted, reactionChipLabel, resolveReactionUsers, sortReactionEntries, useReactions, useRoomPeople } from '@/lib/reactions';
import { space } from '@/lib/theme';

import { ReactionChip } from './ReactionChip';

export interface ReactionsRowProps {
  message: Pick<Message, 'id' | 'reactions'>;
  roomId: string;
  /** Opens the reactions view, at an emoji's tab or at "all". */
  onViewReactions?: (emoji?: string) => void;
  /** Read-only rows show the chips without letting them toggle. */
  disabled?: boolean;
}

// The chips under a message, most reacted first; nothing when the message has no reactions.
export const ReactionsRow = memo(function ReactionsRow({ message, roomId, onViewReactions, disabled }: ReactionsRowProps) {
  const entries = useMemo(() => sortReactionEntries(message.reactions), [message.reactions]);
  const userIds = useMemo(() => entries.flatMap(([, reaction]) => reaction.users ?? []), [entries]);
  const people = useRoomPeople(entries.length ? roomId : undefined, userIds);
  const { handleReactionSelect } = useReactions(message.id, roomId);
  const me = currentUserId();
  const reactions = message.reactions;
  const toggle = useCallback((emoji: string) => handleReactionSelect(emoji, reactions), [handleReactionSelect, reactions]);
  if (entries.length === 0) return null;
  return (
    <View testID={`reactions-row-${message.id}`} style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1), marginTop: space(1) }}>
      {entries.map(([emoji, reaction]) => (
        <ReactionChip
          key={emoji}
          emoji={emoji}
          count={reaction.count}
          reacted={hasReacted(reaction, me)}
          label={reactionChipLabel(reaction.count, resolveReactionUsers(reaction.users ?? [], people), t)}
          disabled={disabled}
          onToggle={toggle}
          onViewReactions={onViewReactions}
        />
      ))}
    </View>
  );
});
