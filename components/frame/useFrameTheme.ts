import { useColorScheme, type PressableStateCallbackType } from 'react-native';

import { getTheme, type Theme } from '@/lib/theme/tokens';

// The frame's screens follow the system colour scheme until the colour-mode provider is mounted above them.
export function useFrameTheme(): Theme {
  return getTheme(useColorScheme());
}

export const px = (token: string): number => parseFloat(token);

// React Native for Web adds the hover state to a Pressable's style callback.
export const isHovered = (state: PressableStateCallbackType): boolean =>
  Boolean((state as PressableStateCallbackType & { hovered?: boolean }).hovered) || state.pressed;
