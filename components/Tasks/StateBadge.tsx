import React from 'react';
import { ActivityIndicator, View } from 'react-native';

import { Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { getIntentColor, space, useTheme, type EIntent } from '@/lib/theme';

export interface StateBadgeProps {
  icon: IconName | 'spinner';
  intent: EIntent;
  label?: string;
  /** Only the icon, with the label for assistive technology. */
  iconOnly?: boolean;
  testID?: string;
}

/** A task or session state: its icon (a spinner while running) and, unless iconOnly, its label. */
export function StateBadge({ icon, intent, label, iconOnly, testID }: StateBadgeProps) {
  const theme = useTheme();
  const color = getIntentColor(theme, intent);
  return (
    <View testID={testID} accessibilityLabel={label} style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
      {icon === 'spinner' ? <ActivityIndicator size={14} color={color} /> : <Icon name={icon} size="small" color={color} />}
      {!iconOnly && label ? (
        <Text size="xsmall" weight="medium" color={color} numberOfLines={1}>
          {label}
        </Text>
      ) : null}
    </View>
  );
}
