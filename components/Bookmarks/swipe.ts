import { useEffect, useMemo, useState } from 'react';
import type { GestureResponderEvent } from 'react-native';

import { BOOKMARK_SCOPES, type BookmarkScope } from './bookmarkRows';

// On touch screens the scope chips also follow a horizontal swipe over the list: right to left goes to the next
// scope, left to right to the one before, stopping at either end.

/** How far a finger must travel sideways to switch the scope. */
export const SWIPE_MIN_PX = 60;

/** -1 (to the previous scope), 1 (to the next) or 0: only a mostly sideways move of at least SWIPE_MIN_PX counts. */
export function swipeDirection(dx: number, dy: number): -1 | 0 | 1 {
  if (Math.abs(dx) < SWIPE_MIN_PX || Math.abs(dx) < 2 * Math.abs(dy)) return 0;
  return dx < 0 ? 1 : -1;
}

export function scopeAfterSwipe(scope: BookmarkScope, direction: -1 | 0 | 1): BookmarkScope {
  const index = BOOKMARK_SCOPES.indexOf(scope);
  const next = Math.min(BOOKMARK_SCOPES.length - 1, Math.max(0, index + direction));
  return BOOKMARK_SCOPES[next] ?? scope;
}

interface Point {
  x: number;
  y: number;
}

const pointOf = (event: GestureResponderEvent): Point | undefined => {
  const native = event.nativeEvent as unknown as { touches?: ArrayLike<{ pageX: number; pageY: number }>; changedTouches?: ArrayLike<{ pageX: number; pageY: number }> };
  const touch = native.touches?.[0] ?? native.changedTouches?.[0];
  return touch ? { x: touch.pageX, y: touch.pageY } : undefined;
};

/** One finger's travel from touch to lift; a second finger or a cancelled touch is no swipe. */
export class SwipeTracker {
  private from: Point | undefined;
  private to: Point | undefined;

  constructor(private onSwipe: (direction: -1 | 1) => void) {}

  setHandler(onSwipe: (direction: -1 | 1) => void): void {
    this.onSwipe = onSwipe;
  }

  start(point: Point | undefined, touches = 1): void {
    this.from = touches === 1 ? point : undefined;
    this.to = this.from;
  }

  move(point: Point | undefined): void {
    if (this.from && point) this.to = point;
  }

  end(): void {
    const { from, to } = this;
    this.cancel();
    if (!from || !to) return;
    const direction = swipeDirection(to.x - from.x, to.y - from.y);
    if (direction !== 0) this.onSwipe(direction);
  }

  cancel(): void {
    this.from = undefined;
    this.to = undefined;
  }
}

/** Touch handlers for the area that swipes; nothing while disabled. */
export function useHorizontalSwipe(onSwipe: (direction: -1 | 1) => void, enabled: boolean) {
  const [tracker] = useState(() => new SwipeTracker(onSwipe));
  useEffect(() => {
    tracker.setHandler(onSwipe);
  });
  return useMemo(
    () =>
      enabled
        ? {
            onTouchStart: (event: GestureResponderEvent) => tracker.start(pointOf(event), event.nativeEvent.touches?.length ?? 1),
            onTouchMove: (event: GestureResponderEvent) => tracker.move(pointOf(event)),
            onTouchEnd: () => tracker.end(),
            onTouchCancel: () => tracker.cancel(),
          }
        : {},
    [enabled, tracker],
  );
}
