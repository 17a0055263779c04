import React, { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { Easing } from 'react-native';

import { useScreenSm } from '@/lib/theme';

export const HIDE_ON_SCROLL_THRESHOLD = 12;
export const HIDE_ON_SCROLL_TIMING = { duration: 220, easing: Easing.out(Easing.cubic) };
const SHOW_NEAR_EDGE = 4;
const END_TOLERANCE = 1;
const RANGE_MARGIN = 4;

export interface ScrollSample {
  offset: number;
  contentHeight: number;
  viewportHeight: number;
  /** Lists that rest at their end (newest message at the bottom) measure from the end. */
  fromEnd?: boolean;
}

export interface HideOnScrollState {
  hidden: boolean;
  delta: number;
  lastOffset: number | null;
  lastContentHeight: number | null;
  lastViewportHeight: number | null;
}

export const INITIAL_HIDE_ON_SCROLL: HideOnScrollState = {
  hidden: false,
  delta: 0,
  lastOffset: null,
  lastContentHeight: null,
  lastViewportHeight: null,
};

/** One scroll event's effect on the chrome: whether it is hidden, and the delta carried to the next event. */
export function nextHideOnScroll(state: HideOnScrollState, sample: ScrollSample, chromeHeight: number): HideOnScrollState {
  const range = Math.max(0, sample.contentHeight - sample.viewportHeight);
  const distance = sample.fromEnd ? range - sample.offset : sample.offset;
  const base = { lastOffset: sample.offset, lastContentHeight: sample.contentHeight, lastViewportHeight: sample.viewportHeight };
  if (distance <= SHOW_NEAR_EDGE) return { ...base, hidden: false, delta: 0 };

  const atEnd = sample.offset >= range - END_TOLERANCE;
  const resized =
    (state.lastContentHeight !== null && state.lastContentHeight !== sample.contentHeight) ||
    (state.lastViewportHeight !== null && state.lastViewportHeight !== sample.viewportHeight);
  if (atEnd || resized || state.lastOffset === null) return { ...base, hidden: state.hidden, delta: 0 };

  // Moving away from the resting edge counts as positive.
  const step = (sample.offset - state.lastOffset) * (sample.fromEnd ? -1 : 1);
  const sameDirection = step === 0 || state.delta === 0 || Math.sign(step) === Math.sign(state.delta);
  const delta = (sameDirection ? state.delta : 0) + step;
  let hidden = state.hidden;
  if (delta > HIDE_ON_SCROLL_THRESHOLD && range > chromeHeight + RANGE_MARGIN) hidden = true;
  else if (delta < -HIDE_ON_SCROLL_THRESHOLD) hidden = false;
  return { ...base, hidden, delta };
}

interface HideOnScrollContextValue {
  hidden: boolean;
  enabled: boolean;
  report(sample: ScrollSample): void;
  setEnabled(enabled: boolean): void;
  chromeHeight: number;
}

const HideOnScrollContext = createContext<HideOnScrollContextValue | null>(null);

export function HideOnScrollProvider({ children, chromeHeight }: { children?: ReactNode; chromeHeight: number }) {
  const small = useScreenSm();
  const state = useRef(INITIAL_HIDE_ON_SCROLL);
  const [hidden, setHidden] = useState(false);
  const [enabled, setEnabledState] = useState(true);

  const report = useCallback(
    (sample: ScrollSample) => {
      if (!small || !enabled) return;
      state.current = nextHideOnScroll(state.current, sample, chromeHeight);
      setHidden(state.current.hidden);
    },
    [chromeHeight, enabled, small],
  );
  const setEnabled = useCallback((next: boolean) => {
    setEnabledState(next);
    if (!next) {
      state.current = INITIAL_HIDE_ON_SCROLL;
      setHidden(false);
    }
  }, []);

  const value = useMemo(() => ({ hidden: small && enabled && hidden, enabled, report, setEnabled, chromeHeight }), [chromeHeight, enabled, hidden, report, setEnabled, small]);
  return <HideOnScrollContext.Provider value={value}>{children}</HideOnScrollContext.Provider>;
}

export function useHideOnScrollHidden(): boolean {
  return useContext(HideOnScrollContext)?.hidden ?? false;
}

/** The scroll handler a list passes to its scroll view. */
export function useHideOnScrollList(options: { fromEnd?: boolean } = {}) {
  const ctx = useContext(HideOnScrollContext);
  const { fromEnd } = options;
  return useCallback(
    (event: { nativeEvent: { contentOffset: { y: number }; contentSize: { height: number }; layoutMeasurement: { height: number } } }) => {
      const e = event.nativeEvent;
      ctx?.report({ offset: e.contentOffset.y, contentHeight: e.contentSize.height, viewportHeight: e.layoutMeasurement.height, fromEnd });
    },
    [ctx, fromEnd],
  );
}

interface BottomNavbarVisibility {
  hidden: boolean;
  requestHidden(): () => void;
}

const BottomNavbarVisibilityContext = createContext<BottomNavbarVisibility>({ hidden: false, requestHidden: () => () => undefined });

/** Screens ask for the bottom bar to go away; requests are counted and any one of them wins. */
export function BottomNavbarVisibilityProvider({ children }: { children?: ReactNode }) {
  const [count, setCount] = useState(0);
  const requestHidden = useCallback(() => {
    setCount((n) => n + 1);
    let released = false;
    return () => {
      if (released) return;
      released = true;
      setCount((n) => n - 1);
    };
  }, []);
  const value = useMemo(() => ({ hidden: count > 0, requestHidden }), [count, requestHidden]);
  return <BottomNavbarVisibilityContext.Provider value={value}>{children}</BottomNavbarVisibilityContext.Provider>;
}

export function useBottomNavbarVisibility(): BottomNavbarVisibility {
  return useContext(BottomNavbarVisibilityContext);
}
