import React, {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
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

const DARK_QUERY = '(prefers-color-scheme: dark)';

function hasMatchMedia(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function';
}

function subscribeSystemScheme(onChange: () => void): () => void {
  if (!hasMatchMedia()) return () => undefined;
  const mql = window.matchMedia(DARK_QUERY);
  mql.addEventListener('change', onChange);
  return () => mql.removeEventListener('change', onChange);
}

function readSystemScheme(): string | null {
  return hasMatchMedia() ? (window.matchMedia(DARK_QUERY).matches ? 'dark' : 'light') : null;
}

// Pre-rendered pages are light; hydration must render what the server did and then update, or the light styles
// stay in the DOM under a dark system scheme.
function serverSystemScheme(): string | null {
  return null;
}

function serverStoredMode(): EColorMode {
  return EColorMode.System;
}

export const ColorModeContext = createContext<ColorModeContextValue>({
  colorMode: EColorMode.System,
  resolvedColorScheme: EColorScheme.Light,
  toggleColorMode: () => undefined,
});

/** The colour-mode preference, the resolved scheme and the document's colour-scheme style. */
export function ColorModeProvider({ children }: { children?: ReactNode }) {
  const nativeSystem = useColorScheme();
  const webSystem = useSyncExternalStore(subscribeSystemScheme, readSystemScheme, serverSystemScheme);
  const system = hasMatchMedia() ? webSystem : nativeSystem;
  // A choice made while no user is signed in lasts for this page; a stored change (this tab or another) replaces it.
  const [pageMode, setPageMode] = useState<EColorMode | null>(null);
  const subscribeStoredMode = useCallback((onChange: () => void) => {
    try {
      return ColorModeStore.subscribe(() => {
        setPageMode(null);
        onChange();
      });
    } catch {
      return () => undefined;
    }
  }, []);
  // Read after hydration for the same reason as the system scheme.
  const storedMode = useSyncExternalStore(subscribeStoredMode, readStoredMode, serverStoredMode);
  const colorMode = pageMode ?? storedMode;

  const resolvedColorScheme = resolveColorScheme(colorMode, system);

  useEffect(() => {
    if (typeof document === 'undefined') return;
    document.documentElement.style.colorScheme = colorMode === EColorMode.System ? 'light dark' : colorMode;
    if (document.body) document.body.style.backgroundColor = resolvedColorScheme === EColorScheme.Dark ? '#191919' : '#FFFFFF';
  }, [colorMode, resolvedColorScheme]);

  const toggleColorMode = useCallback((mode: EColorMode) => {
    setPageMode(mode);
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
