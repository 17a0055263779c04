import React from 'react';
import { Pressable } from 'react-native';

import { Body } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { px, space, useTheme } from '@/lib/theme';

// The pieces of a menu shown as a sheet on touch screens (a long press on a row).

/** As wide as the screen, standing on its bottom edge. */
export const BOTTOM_SHEET_STYLE = { width: 10000, marginTop: 'auto', borderBottomLeftRadius: 0, borderBottomRightRadius: 0, maxHeight: '85%' } as const;

export interface SheetMenuRowProps {
  label: string;
  icon?: IconName;
  error?: boolean;
  disabled?: boolean;
  /** A checkbox entry's state; undefined for a plain entry. */
  checked?: boolean;
  onPress: () => void;
}

/** One entry of such a menu, big enough for a finger. */
export function SheetMenuRow({ label, icon, error, disabled, checked, onPress }: SheetMenuRowProps) {
  const theme = useTheme();
  return (
    <Pressable
      accessibilityRole="menuitem"
      accessibilityLabel={label}
      accessibilityState={{ disabled: !!disabled, checked }}
      disabled={disabled}
      onPress={onPress}
      style={(state) => ({
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(3),
        minHeight: space(10) + space(1),
        paddingHorizontal: space(3),
        borderRadius: px(theme.borderRadius.small),
        opacity: disabled ? 0.5 : 1,
        backgroundColor: (state as { pressed?: boolean }).pressed ? theme.color.gray[10] : 'transparent',
      })}
    >
      {icon ? <Icon name={icon} size="medium" intent={error ? 'error' : 'secondary'} /> : null}
      <Body intent={error ? 'error' : 'default'} style={{ flex: 1 }}>
        {label}
      </Body>
      {checked ? <Icon name="check" size="small" intent="secondary" /> : null}
    </Pressable>
  );
}
