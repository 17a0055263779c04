import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';

import type { Message } from '@/lib/messages';

import { locateUnreadBoundary, type UnreadBoundary } from './boundary';

// The unread pill's controller. A virtualised list drives it:
//
// - `messages` are the list's rows, oldest first; a boundary index is an index into them.
// - `lastRead` is the read marker's initial position; `firstMessageId` the conversation's first stored message,
//   known only once no older page exists; `hasOlderPage` whether one does.
// - `anchoring` is true while the list holds itself to its end or to a target (the pill then stays hidden and
//   scrolling does not dismiss it).
// - The list reports its geometry through `onScroll` on every scroll and layout change: the scroll offset, the top
//   inset, the viewport height, the first visible row's index and, when the boundary row is rendered, its top in
//   content coordinates (undefined otherwise: then the first visible index tells whether it is above).
// - `scrollToIndex` scrolls a row to the top of the view (animated, offset by the top inset); `loadPrevious` loads
//   the next older page and resolves true when it arrived, false when it failed.
// - The list calls `cancelJump` on any user input that cancels automatic scrolling.

export interface UnreadPillGeometry {
  scrollOffset: number;
  topInset: number;
  viewportHeight: number;
  firstVisibleIndex?: number;
  boundaryTop?: number;
}

export interface UseUnreadPillOptions {
  /** Room views only: never inside a thread. */
  enabled: boolean;
  roomId: string;
  threadRootId?: string | null;
  messages: readonly Message[];
  lastRead: string | null | undefined;
  firstMessageId: string | null | undefined;
  hasOlderPage: boolean;
  anchoring: boolean;
  scrollToIndex(index: number, options: { animated: boolean; viewOffset: number }): void;
  loadPrevious(): Promise<boolean>;
}

export interface UnreadPillState {
  visible: boolean;
  /** Unread stored messages after the boundary; a lower bound when `lowerBound`. */
  count: number;
  lowerBound: boolean;
  jumping: boolean;
  boundary: UnreadBoundary | null;
  jump(): void;
  dismiss(): void;
  cancelJump(): void;
  onScroll(geometry: UnreadPillGeometry): void;
}

// The settling after a jump: how long it may take, how quiet the list must be, how far off the boundary may be.
export const JUMP_SETTLE_MS = 1500;
const JUMP_QUIET_MS = 120;
const JUMP_ALIGN_TOLERANCE_PX = 2;
const JUMP_CORRECTIONS_MAX = 3;

// Dismissals last for the page's life: coming back to a room with the same read position shows no pill again.
const dismissedKeys = new Set<string>();

export function unreadPillKey(roomId: string, threadRootId: string | null | undefined, lastRead: string | null | undefined): string {
  return [roomId, threadRootId ?? '', lastRead ?? ''].join(':');
}

/** Forgets every dismissal (sign-out, tests). */
export function resetUnreadPillDismissals(): void {
  dismissedKeys.clear();
}

function boundaryAbove(boundary: UnreadBoundary, geometry: UnreadPillGeometry | undefined): boolean {
  if (boundary.kind === 'older') return true;
  if (!geometry) return false;
  if (geometry.boundaryTop !== undefined) return geometry.boundaryTop < geometry.scrollOffset + geometry.topInset;
  return geometry.firstVisibleIndex !== undefined && boundary.index < geometry.firstVisibleIndex;
}

function boundaryInView(boundary: UnreadBoundary, geometry: UnreadPillGeometry): boolean {
  if (boundary.kind !== 'loaded' || geometry.boundaryTop === undefined) return false;
  const top = geometry.scrollOffset + geometry.topInset;
  return geometry.boundaryTop >= top && geometry.boundaryTop <= geometry.scrollOffset + geometry.viewportHeight;
}

export function useUnreadPill(options: UseUnreadPillOptions): UnreadPillState {
  const { enabled, roomId, threadRootId, messages, lastRead, firstMessageId, hasOlderPage, anchoring } = options;
  const boundary = useMemo(
    () => (enabled ? locateUnreadBoundary(messages, lastRead, firstMessageId, hasOlderPage) : null),
    [enabled, messages, lastRead, firstMessageId, hasOlderPage],
  );
  const key = unreadPillKey(roomId, threadRootId, lastRead);
  // Per key: whether it was dismissed and whether a jump runs; a new key starts over.
  const [perKey, setPerKey] = useState({ key, dismissed: dismissedKeys.has(key), jumping: false, attempt: 0 });
  const current = perKey.key === key ? perKey : { key, dismissed: dismissedKeys.has(key), jumping: false, attempt: 0 };
  if (perKey.key !== key) setPerKey(current);
  const [geometry, setGeometry] = useState<UnreadPillGeometry | undefined>(undefined);

  const latest = useRef({ options, boundary, key, geometry: undefined as UnreadPillGeometry | undefined });
  useLayoutEffect(() => {
    latest.current.options = options;
    latest.current.boundary = boundary;
    latest.current.key = key;
  });
  const loading = useRef(false);
  // Pages loaded by the running jump.
  const loads = useRef({ key: '', count: 0 });

  const dismiss = useCallback(() => {
    const dismissedKey = latest.current.key;
    dismissedKeys.add(dismissedKey);
    setPerKey((state) => (state.key === dismissedKey ? { ...state, dismissed: true, jumping: false } : state));
  }, [setPerKey]);

  // After a jump the rows around the boundary are measured for the first time and may move it: once the list has
  // been quiet for a moment, a boundary that is not at the top is scrolled there again, a few times at most.
  const settle = useRef<{ index: number; until: number; corrections: number; timer?: ReturnType<typeof setTimeout> } | null>(null);
  const stopSettling = useCallback(() => {
    if (settle.current?.timer) clearTimeout(settle.current.timer);
    settle.current = null;
  }, []);
  useEffect(() => stopSettling, [stopSettling]);
  const checkSettled = useCallback(() => {
    const s = settle.current;
    const g = latest.current.geometry;
    if (!s || !g) return;
    if (Date.now() > s.until || s.corrections >= JUMP_CORRECTIONS_MAX) {
      stopSettling();
      return;
    }
    s.timer = setTimeout(() => {
      const now = latest.current.geometry;
      if (settle.current !== s || !now) return;
      const off = now.boundaryTop === undefined ? Infinity : Math.abs(now.boundaryTop - (now.scrollOffset + now.topInset));
      if (off <= JUMP_ALIGN_TOLERANCE_PX) return;
      s.corrections += 1;
      latest.current.options.scrollToIndex(s.index, { animated: false, viewOffset: now.topInset });
    }, JUMP_QUIET_MS);
  }, [stopSettling]);

  const scrollToBoundary = useCallback(
    (index: number) => {
      stopSettling();
      latest.current.options.scrollToIndex(index, { animated: true, viewOffset: latest.current.geometry?.topInset ?? 0 });
      settle.current = { index, until: Date.now() + JUMP_SETTLE_MS, corrections: 0 };
      dismiss();
    },
    [dismiss, stopSettling],
  );

  const cancelJump = useCallback(() => {
    stopSettling();
    setPerKey((state) => (state.jumping ? { ...state, jumping: false } : state));
  }, [setPerKey, stopSettling]);

  const jump = useCallback(() => {
    const target = latest.current.boundary;
    if (!target) return;
    if (target.kind === 'loaded') {
      scrollToBoundary(target.index);
      return;
    }
    loads.current = { key: latest.current.key, count: 0 };
    setPerKey((state) => ({ ...state, jumping: true, attempt: 0 }));
  }, [scrollToBoundary, setPerKey]);

  // A jump to an older boundary loads one page at a time until the boundary is among the loaded rows: the next
  // page is asked for once the last one has changed the rows (a new boundary), or to try a failed first page again.
  const jumping = current.jumping && !!boundary;
  const retry = current.attempt;
  useEffect(() => {
    if (!jumping || !boundary) return;
    if (boundary.kind === 'loaded') {
      scrollToBoundary(boundary.index);
      return;
    }
    if (loading.current) return;
    loading.current = true;
    const jumpKey = key;
    if (loads.current.key !== jumpKey) loads.current = { key: jumpKey, count: 0 };
    loads.current.count += 1;
    const attempt = loads.current.count;
    const startedWith = boundary;
    void latest.current.options
      .loadPrevious()
      .catch(() => false)
      .then((arrived) => {
        loading.current = false;
        if (arrived) {
          // Rows that changed while the page loaded were not looked at yet; otherwise their change will come.
          if (latest.current.boundary !== startedWith) setPerKey((state) => (state.key === jumpKey ? { ...state, attempt: state.attempt + 1 } : state));
          return;
        }
        setPerKey((state) => {
          if (state.key !== jumpKey || !state.jumping) return state;
          // A page that fails after the first attempt ends the jump; a failing first page is tried once more.
          return attempt > 1 ? { ...state, jumping: false } : { ...state, attempt: state.attempt + 1 };
        });
      });
  }, [jumping, boundary, retry, key, scrollToBoundary, setPerKey]);

  const onScroll = useCallback(
    (next: UnreadPillGeometry) => {
      const previous = latest.current.geometry;
      latest.current.geometry = next;
      if (settle.current) {
        if (settle.current.timer) clearTimeout(settle.current.timer);
        checkSettled();
      }
      const { boundary: at, options: opts, key: atKey } = latest.current;
      // Only a scroll dismisses: a report of layout or of anchoring ending may still carry the offset from before
      // the list settled.
      const scrolled = !!previous && previous.scrollOffset !== next.scrollOffset;
      if (at && scrolled && !opts.anchoring && boundaryInView(at, next) && !dismissedKeys.has(atKey)) dismiss();
      setGeometry((previous) => {
        if (!at) return previous === undefined ? previous : next;
        return previous && boundaryAbove(at, previous) === boundaryAbove(at, next) ? previous : next;
      });
    },
    [dismiss, checkSettled],
  );

  const visible = enabled && !!boundary && !anchoring && !current.dismissed && (jumping || boundaryAbove(boundary, geometry));
  return {
    visible,
    count: boundary?.count ?? 0,
    lowerBound: boundary?.kind === 'older',
    jumping,
    boundary,
    jump,
    dismiss,
    cancelJump,
    onScroll,
  };
}
