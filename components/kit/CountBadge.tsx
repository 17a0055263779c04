import React from 'react';
import { View, type StyleProp, type ViewStyle } from 'react-native';

import { Text } from './Text';
import { useTheme } from '@/lib/theme';

import { formatBadgeCount } from './avatarUtils';

export interface CountBadgeProps {
  count: number;
  compact?: boolean;
  /** Placed at the top-right corner of its parent unless false. */
  corner?: boolean;
  style?: StyleProp<ViewStyle>;
}

export function CountBadge({ count, compact, corner = true, style }: CountBadgeProps) {
  const theme = useTheme();
  if (count <= 0) return null;
  const min = compact ? 16 : 18;
  return (
    <View
      style={[
        {
          minWidth: min,
          height: min,
          paddingHorizontal: 4,
          borderRadius: min / 2,
          backgroundColor: theme.color.blue[60],
          alignItems: 'center',
          justifyContent: 'center',
        },
        corner ? { position: 'absolute', top: -min / 3, right: -min / 3 } : null,
        style,
      ]}
    >
      <Text size="xxsmall" weight="bold" color={theme.white} style={{ lineHeight: min }}>
        {formatBadgeCount(count)}
      </Text>
    </View>
  );
}
