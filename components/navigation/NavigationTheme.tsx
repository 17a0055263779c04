import React, { type ReactNode } from 'react';
import { DarkTheme, DefaultTheme, ThemeProvider as NavigationThemeProvider } from 'expo-router';

import { useColorModeContext, type EColorScheme } from '@/lib/theme';

/** The navigation library's theme for a scheme. */
export function getNavigationTheme(scheme: EColorScheme) {
  return scheme === 'dark' ? DarkTheme : DefaultTheme;
}

export function NavigationTheme({ children }: { children?: ReactNode }) {
  const { resolvedColorScheme } = useColorModeContext();
  return <NavigationThemeProvider value={getNavigationTheme(resolvedColorScheme)}>{children}</NavigationThemeProvider>;
}
