import { useSyncExternalStore } from 'react';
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

interface MediaStore {
  subscribe: (listener: () => void) => () => void;
  getSnapshot: () => boolean;
}

const stores = new Map<string, MediaStore>();

/**
 * One shared value per query, re-read on media changes. While the document is full-screen the value
 * is held, and it is read again when full-screen ends.
 */
function mediaStore(query: string): MediaStore {
  let store = stores.get(query);
  if (store) return store;
  let value = matches(query);
  const listeners = new Set<() => void>();
  let detach: (() => void) | null = null;

  const refresh = () => {
    if (isFullscreen()) return;
    const next = matches(query);
    if (next === value) return;
    value = next;
    for (const l of Array.from(listeners)) l();
  };

  store = {
    subscribe(listener) {
      listeners.add(listener);
      if (!detach && typeof window !== 'undefined' && typeof window.matchMedia === 'function') {
        const mql = window.matchMedia(query);
        mql.addEventListener?.('change', refresh);
        document.addEventListener?.('fullscreenchange', refresh);
        detach = () => {
          mql.removeEventListener?.('change', refresh);
          document.removeEventListener?.('fullscreenchange', refresh);
        };
      }
      refresh();
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && detach) {
          detach();
          detach = null;
        }
      };
    },
    getSnapshot() {
      // Nobody listens for changes yet: read afresh.
      if (listeners.size === 0 && !isFullscreen()) value = matches(query);
      return value;
    },
  };
  stores.set(query, store);
  return store;
}

// Pages are pre-rendered without a window: hydration starts from "no match" and then reads the real value.
const serverSnapshot = () => false;

export function useMediaQuery(query: string): boolean {
  const store = mediaStore(query);
  return useSyncExternalStore(store.subscribe, store.getSnapshot, serverSnapshot);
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
