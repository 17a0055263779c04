import { useContext, useSyncExternalStore } from 'react';
import { Appearance, type PressableStateCallbackType } from 'react-native';
import { ThemeContext } from 'styled-components/native';

import { getTheme, type Theme, useTheme } from '@/lib/theme';

// The static pages are rendered in the light scheme; hydration takes the server value first and then re-renders
// with the system's, so dark mode is applied in the page instead of being kept from the static markup.
const subscribe = (onChange: () => void) => {
  const subscription = Appearance.addChangeListener(onChange);
  return () => subscription.remove();
};
const clientScheme = () => Appearance.getColorScheme() ?? 'light';
const serverScheme = () => 'light' as const;

// The theme of the provider above, or the system colour scheme where none is mounted.
export function useFrameTheme(): Theme {
  const provided = useContext(ThemeContext);
  const theme = useTheme();
  const scheme = useSyncExternalStore(subscribe, clientScheme, serverScheme);
  return provided ? theme : getTheme(scheme);
}

export const px = (token: string): number => parseFloat(token);

// React Native for Web adds the hover state to a Pressable's style callback.
export const isHovered = (state: PressableStateCallbackType): boolean =>
  Boolean((state as PressableStateCallbackType & { hovered?: boolean }).hovered) || state.pressed;
