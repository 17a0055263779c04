import React from 'react';
import { RefreshControl as RNRefreshControl, type RefreshControlProps as RNRefreshControlProps } from 'react-native';
import { getIntentColor, type EIntent, useTheme } from '@/lib/theme';

export interface RefreshControlProps extends RNRefreshControlProps {
  intent?: EIntent;
}

/** Pull-to-refresh tinted in the intent's foreground colour. */
export function RefreshControl({ intent = 'primary', ...rest }: RefreshControlProps) {
  const theme = useTheme();
  const color = getIntentColor(theme, intent);
  return <RNRefreshControl tintColor={color} colors={[color]} {...rest} />;
}
