import React, { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useColorScheme } from 'react-native';
import { ColorModeStore } from '@/lib/storage';
import { EColorMode, EColorScheme } from './tokens';

export interface ColorModeContextValue {
  colorMode: EColorMode;
  resolvedColorScheme: EColorScheme;
  toggleColorMode: (mode: EColorMode) => void;
}

function isColorMode(value: unknown): value is EColorMode {
  return value === 'system' || value === 'light' || value === 'dark';
}

function readStoredMode(): EColorMode {
  try {
    const stored = ColorModeStore.getItem();
    return isColorMode(stored) ? stored : EColorMode.System;
  } catch {
    return EColorMode.System;
  }
}

export function resolveColorScheme(mode: EColorMode, system: string | null | undefined): EColorScheme {
  if (mode === EColorMode.System) return system === 'dark' ? EColorScheme.Dark : EColorScheme.Light;
  return mode;
}

export const ColorModeContext = createContext<ColorModeContextValue>({
  colorMode: EColorMode.System,
  resolvedColorScheme: EColorScheme.Light,
  toggleColorMode: () => undefined,
});

/** The colour-mode preference, the resolved scheme and the document's colour-scheme style. */
export function ColorModeProvider({ children }: { children?: ReactNode }) {
  const system = useColorScheme();
  const [colorMode, setColorMode] = useState<EColorMode>(readStoredMode);

  useEffect(() => {
    try {
      return ColorModeStore.subscribe((value: unknown) => setColorMode(isColorMode(value) ? value : EColorMode.System));
    } catch {
      return undefined;
    }
  }, []);

  const resolvedColorScheme = resolveColorScheme(colorMode, system);

  useEffect(() => {
    if (typeof document === 'undefined') return;
    document.documentElement.style.colorScheme = colorMode === EColorMode.System ? 'light dark' : colorMode;
    if (document.body) document.body.style.backgroundColor = resolvedColorScheme === EColorScheme.Dark ? '#191919' : '#FFFFFF';
  }, [colorMode, resolvedColorScheme]);

  const toggleColorMode = useCallback((mode: EColorMode) => {
    setColorMode(mode);
    try {
      ColorModeStore.setItem(mode);
    } catch {
      // no signed-in user: the choice lasts for this page
    }
  }, []);

  const value = useMemo(() => ({ colorMode, resolvedColorScheme, toggleColorMode }), [colorMode, resolvedColorScheme, toggleColorMode]);
  return <ColorModeContext.Provider value={value}>{children}</ColorModeContext.Provider>;
}

export function useColorModeContext(): ColorModeContextValue {
  return useContext(ColorModeContext);
}
