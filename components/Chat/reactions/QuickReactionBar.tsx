import React, { memo, useMemo } from 'react';
import { Pressable, View } from 'react-native';

import { Text } from '@/components/kit';
import { readEmojiHistory } from '@/lib/emoji';
import { t } from '@/lib/i18n';
import { quickReactions } from '@/lib/message-actions';
import type { Message } from '@/lib/messages';
import { currentUserId, hasReacted, useReactions } from '@/lib/reactions';
import { useGetRoomMeta } from '@/lib/rooms';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';
import { px, space, useTheme } from '@/lib/theme';

export interface QuickReactionBarProps {
  message: Pick<Message, 'id' | 'reactions'>;
  roomId: string;
  /** Called after an emoji was chosen (a sheet closes itself). */
  onSelected?: (emoji: string) => void;
  size?: 'small' | 'medium';
}

// Seven emoji one press away in the actions sheet: the person's recent ones, then the common ones. One the user
// already gave is highlighted, and choosing it takes it back, as its chip would.
export const QuickReactionBar = memo(function QuickReactionBar({ message, roomId, onSelected, size = 'medium' }: QuickReactionBarProps) {
  const theme = useTheme();
  const { handleReactionSelect } = useReactions(message.id, roomId);
  const meta = useGetRoomMeta(roomId);
  const activeWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const me = currentUserId();
  const workspaceId = meta.data?.workspaceId ?? activeWorkspaceId ?? null;
  // Read when the bar opens (and once the room's workspace is known), not on every reaction.
  const emojis = useMemo(() => quickReactions(me && workspaceId ? readEmojiHistory(me, workspaceId) : []), [me, workspaceId]);
  const side = size === 'small' ? 28 : 40;
  return (
    <View testID={`quick-reactions-${message.id}`} accessibilityRole="toolbar" style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: space(1) }}>
      {emojis.map((emoji) => {
        const reacted = hasReacted(message.reactions?.[emoji], me);
        return (
          <Pressable
            key={emoji}
            testID={`quick-reaction-${emoji}`}
            accessibilityRole="button"
            accessibilityLabel={t('chat.reactions.reactWith', 'React with {{emoji}}', { emoji })}
            aria-pressed={reacted}
            onPress={() => {
              handleReactionSelect(emoji, message.reactions);
              onSelected?.(emoji);
            }}
            style={(state) => ({
              width: side,
              height: side,
              alignItems: 'center',
              justifyContent: 'center',
              borderRadius: px(theme.borderRadius.max),
              backgroundColor: reacted ? theme.color.blue[10] : (state as { hovered?: boolean; pressed?: boolean }).hovered || (state as { pressed?: boolean }).pressed ? theme.activeHover : theme.color.gray[5],
            })}
          >
            <Text size={size === 'small' ? 'medium' : 'large'}>{emoji}</Text>
          </Pressable>
        );
      })}
    </View>
  );
});
