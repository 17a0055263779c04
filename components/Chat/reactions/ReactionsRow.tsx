import React, { memo, useCallback, useMemo } from 'react';
import { View } from 'react-native';

import { Icon } from '@/components/kit/icons';

import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { currentUserId, hasReacted, reactionChipLabel, resolveReactionUsers, sortReactionEntries, useReactions, useRoomPeople } from '@/lib/reactions';
import { px, space, useTheme } from '@/lib/theme';

import { AddReaction } from './AddReaction';
import { ReactionChip } from './ReactionChip';

export interface ReactionsRowProps {
  message: Pick<Message, 'id' | 'reactions'>;
  roomId: string;
  /** Opens the reactions view, at an emoji's tab or at "all". */
  onViewReactions?: (emoji?: string) => void;
  /** Read-only rows show the chips without letting them toggle. */
  disabled?: boolean;
  /** The add button stands after the chips (the toolbar has none once a message has reactions). */
  canAdd?: boolean;
}

function AddButtonFace() {
  const theme = useTheme();
  return (
    <View
      style={{
        minHeight: 24,
        paddingHorizontal: space(2),
        alignItems: 'center',
        justifyContent: 'center',
        borderRadius: px(theme.borderRadius.max),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: theme.color.gray[5],
      }}
    >
      <Icon name="face-happy" size="small" intent="secondary" />
    </View>
  );
}

// The chips under a message, most reacted first; nothing when the message has no reactions.
export const ReactionsRow = memo(function ReactionsRow({ message, roomId, onViewReactions, disabled, canAdd = false }: ReactionsRowProps) {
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
      {canAdd && !disabled ? <AddReaction message={message} roomId={roomId} trigger={<AddButtonFace />} testID={`reactions-add-${message.id}`} /> : null}
    </View>
  );
});
