import React, { memo } from 'react';
import { Pressable, View } from 'react-native';

import { Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { currentUserId, hasReacted, useReactions } from '@/lib/reactions';
import { px, space, useTheme } from '@/lib/theme';

export const QUICK_REACTIONS = ['👍', '❤️', '😂', '🎉', '👀', '🙏'] as const;

export interface QuickReactionBarProps {
  message: Pick<Message, 'id' | 'reactions'>;
  roomId: string;
  /** Called after an emoji was chosen (a sheet closes itself). */
  onSelected?: (emoji: string) => void;
  size?: 'small' | 'medium';
}

// A few common emoji one press away, for the hover toolbar and the actions sheet. A chosen one the user already
// gave is taken back, as its chip would.
export const QuickReactionBar = memo(function QuickReactionBar({ message, roomId, onSelected, size = 'small' }: QuickReactionBarProps) {
  const theme = useTheme();
  const { handleReactionSelect } = useReactions(message.id, roomId);
  const me = currentUserId();
  const side = size === 'small' ? 28 : 40;
  return (
    <View testID={`quick-reactions-${message.id}`} accessibilityRole="toolbar" style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
      {QUICK_REACTIONS.map((emoji) => {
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
              borderRadius: px(theme.borderRadius.small),
              backgroundColor: reacted ? theme.color.blue[10] : (state as { hovered?: boolean }).hovered ? theme.activeHover : 'transparent',
            })}
          >
            <Text size={size === 'small' ? 'medium' : 'large'}>{emoji}</Text>
          </Pressable>
        );
      })}
    </View>
  );
});
