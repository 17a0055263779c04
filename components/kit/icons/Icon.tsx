import React from 'react';
import type { StyleProp, ViewStyle } from 'react-native';
import { useTheme, getIntentColor, type EIntent, px, type IconSizeKey, type Theme } from '@/lib/theme';
import { CorvessaIcon } from './CorvessaIcon';
import type { IconName } from './IconContent';

export interface IconProps {
  name: IconName | (string & {});
  size?: IconSizeKey | (string & {});
  pixelSize?: number;
  color?: string;
  intent?: EIntent;
  opacity?: number;
  style?: StyleProp<ViewStyle>;
}

export function iconPixelSize(theme: Theme, size: string | undefined, pixelSize?: number): number {
  if (pixelSize !== undefined) return pixelSize;
  const token = size && size in theme.iconSize ? theme.iconSize[size as IconSizeKey] : theme.iconSize.medium;
  return px(token);
}

/** A named icon at a size token (or pixel size), in a colour or an intent's foreground colour. */
export default function Icon({ name, size = 'medium', pixelSize, color, intent = 'default', opacity = 1, style }: IconProps) {
  const theme = useTheme();
  const resolved = iconPixelSize(theme, size, pixelSize);
  return (
    <CorvessaIcon
      name={name}
      size={resolved}
      color={color ?? getIntentColor(theme, intent)}
      style={[{ opacity, flexShrink: 0, lineHeight: resolved } as ViewStyle, style]}
    />
  );
}

