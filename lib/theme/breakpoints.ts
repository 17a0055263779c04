import { useEffect, useState } from 'react';
import { Platform } from 'react-native';

export const BREAKPOINTS = { sm: 640, md: 768, lg: 1024, xl: 1280, '2xl': 1536 } as const;

const isMobilePlatform = Platform.OS === 'ios' || Platform.OS === 'android';

function matches(query: string): boolean {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return false;
  return window.matchMedia(query).matches;
}

function isFullscreen(): boolean {
  return typeof document !== 'undefined' && !!document.fullscreenElement;
}

/** True when the viewport is at most 640 px wide. */
export function isScreenSm(width?: number): boolean {
  if (width !== undefined) return width <= BREAKPOINTS.sm;
  return matches(`(max-width: ${BREAKPOINTS.sm}px)`);
}

/**
 * A media query's value, re-evaluated on change. While the document is full-screen the value
 * is held, and it is read again when full-screen ends.
 */
export function useMediaQuery(query: string): boolean {
  const [value, setValue] = useState(() => matches(query));
  useEffect(() => {
    if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return;
    const mql = window.matchMedia(query);
    const update = () => {
      if (!isFullscreen()) setValue(window.matchMedia(query).matches);
    };
    update();
    mql.addEventListener?.('change', update);
    document.addEventListener?.('fullscreenchange', update);
    return () => {
      mql.removeEventListener?.('change', update);
      document.removeEventListener?.('fullscreenchange', update);
    };
  }, [query]);
  return value;
}

const maxWidth = (n: number) => `(max-width: ${n}px)`;

export const useScreenSm = () => useMediaQuery(maxWidth(BREAKPOINTS.sm));
export const useScreenMd = () => useMediaQuery(maxWidth(BREAKPOINTS.md));
export const useScreenLg = () => useMediaQuery(maxWidth(BREAKPOINTS.lg));
export const useScreenXl = () => useMediaQuery(maxWidth(BREAKPOINTS.xl));
export const useScreen2Xl = () => useMediaQuery(maxWidth(BREAKPOINTS['2xl']));
export const useScreenWiderThan = (n: number) => useMediaQuery(`(min-width: ${n}px)`);

export function useUsingTouch(): boolean {
  const coarse = useMediaQuery('(pointer: coarse)');
  return isMobilePlatform || coarse;
}

export function useHasTouchPointer(): boolean {
  const coarse = useMediaQuery('(any-pointer: coarse)');
  return isMobilePlatform || coarse;
}

/** Overlays open as sheets on small screens and touch devices. */
export function useWebSheets(): boolean {
  const sm = useScreenSm();
  const touch = useUsingTouch();
  return sm || touch;
}

/** The system's reduced-motion request. */
export function useReducedMotion(): boolean {
  return useMediaQuery('(prefers-reduced-motion: reduce)');
}
