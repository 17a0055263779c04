import { useEffect, useState } from 'react';

import { hideAsync } from './Splash';

export const APP_FONT_FAMILIES: readonly string[] = ['Inter', 'InterItalic', 'RobotoMono', 'RobotoMonoItalic'];

/** True once every family has loaded; a font that fails to load is thrown to the error boundary. */
export function useFontsLoaded(families: readonly string[] = APP_FONT_FAMILIES): boolean {
  const [loaded, setLoaded] = useState(() => typeof document === 'undefined' || !document.fonts);
  const [error, setError] = useState<unknown>(null);
  useEffect(() => {
    if (loaded) return;
    let live = true;
    Promise.all(families.map((family) => document.fonts.load(`16px "${family}"`))).then(
      () => live && setLoaded(true),
      (e) => live && setError(e ?? new Error('A font failed to load')),
    );
    return () => {
      live = false;
    };
  }, [families, loaded]);
  if (error) throw error;
  return loaded;
}

/**
 * Fades the splash out once `ready` holds. It runs after the commit that first renders the app, so the page under
 * the splash is already drawn in its own fonts when the fade starts.
 */
export function useHideSplashWhenReady(ready: boolean): void {
  useEffect(() => {
    if (ready) void hideAsync();
  }, [ready]);
}
