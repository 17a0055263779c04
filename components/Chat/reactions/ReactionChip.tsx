import React, { memo, useState } from 'react';
import { Pressable, View, type ViewStyle } from 'react-native';

import { Text } from '@/components/kit';
import { ContextMenu, Tooltip, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

export interface ReactionChipProps {
  emoji: string;
  count: number;
  /** The current user is among the reaction's users. */
  reacted: boolean;
  /** The names (or the people count) the chip stands for. */
  label: string;
  disabled?: boolean;
  onToggle: (emoji: string) => void;
  onViewReactions?: (emoji: string) => void;
}

// One emoji and its count. Pressing toggles the user's own reaction; hovering names who reacted; the context menu
// opens the reactions view at this emoji.
export const ReactionChip = memo(function ReactionChip({ emoji, count, reacted, label, disabled, onToggle, onViewReactions }: ReactionChipProps) {
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  const style: ViewStyle = {
    flexDirection: 'row',
    alignItems: 'center',
    gap: space(1),
    minHeight: 24,
    paddingHorizontal: space(2),
    borderRadius: px(theme.borderRadius.max),
    borderWidth: px(theme.borderWidth.thin),
    borderColor: reacted ? theme.primary : hovered ? theme.subtle : theme.border.subtle,
    backgroundColor: reacted ? theme.color.blue[10] : hovered ? theme.activeHover : theme.color.gray[5],
  };
  const chip = (
    <Pressable
      testID={`reaction-chip-${emoji}`}
      accessibilityRole="button"
      accessibilityLabel={`${emoji} ${label}`}
      aria-pressed={reacted}
      aria-disabled={!!disabled}
      disabled={disabled}
      onPress={() => onToggle(emoji)}
      onHoverIn={() => setHovered(true)}
      onHoverOut={() => setHovered(false)}
      style={style}
    >
      <Text size="small">{emoji}</Text>
      <Text size="xsmall" weight="medium" color={reacted ? theme.primary : theme.secondary}>
        {String(count)}
      </Text>
    </Pressable>
  );
  const items: MenuItem[] = onViewReactions
    ? [{ kind: 'default', key: 'view', label: t('chat.reactions.view', 'View reactions'), icon: 'face-happy', onSelect: () => onViewReactions(emoji) }]
    : [];
  const withTip = <Tooltip content={label}>{chip}</Tooltip>;
  return <View>{items.length ? <ContextMenu items={items}>{withTip}</ContextMenu> : withTip}</View>;
});
