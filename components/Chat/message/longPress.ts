import { useEffect, useMemo, useState } from 'react';
import type { GestureResponderEvent } from 'react-native';

// A long press on a touch screen opens a row's actions sheet. The finger lifting at its end makes a click that
// would otherwise land on whatever is under it (a link, a reaction chip): that one click is swallowed.

export const LONG_PRESS_MS = 500;
// A finger that moves this far is scrolling, not pressing.
export const LONG_PRESS_SLOP_PX = 10;
// The trailing click follows the lift at once; a click later than this is the user's next one.
const TRAILING_CLICK_WINDOW_MS = 800;

/**
 * Swallows the next click anywhere in the document (capture phase, before any handler of the page), or none when
 * no click comes within a short window.
 */
export function swallowTrailingClick(target: Pick<Document, 'addEventListener' | 'removeEventListener'> | undefined = typeof document === 'undefined' ? undefined : document): () => void {
  if (!target) return () => undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = () => {
    target.removeEventListener('click', onClick, true);
    if (timer) clearTimeout(timer);
  };
  function onClick(event: Event) {
    event.preventDefault();
    event.stopPropagation();
    stop();
  }
  target.addEventListener('click', onClick, true);
  timer = setTimeout(stop, TRAILING_CLICK_WINDOW_MS);
  return stop;
}

interface Point {
  x: number;
  y: number;
}

/** The press itself: a timer started on touch, cancelled by moving, lifting or a second finger. */
export class LongPressTracker {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private origin: Point | undefined;
  private fired = false;

  constructor(
    private onLongPress: () => void,
    private readonly delayMs = LONG_PRESS_MS,
  ) {}

  /** The caller re-renders with new handlers: the newest one runs. */
  setHandler(onLongPress: () => void): void {
    this.onLongPress = onLongPress;
  }

  start(point: Point, touches = 1): void {
    this.cancel();
    if (touches !== 1) return;
    this.origin = point;
    this.fired = false;
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.fired = true;
      this.onLongPress();
    }, this.delayMs);
  }

  move(point: Point): void {
    if (!this.origin || !this.timer) return;
    if (Math.hypot(point.x - this.origin.x, point.y - this.origin.y) > LONG_PRESS_SLOP_PX) this.cancel();
  }

  /** Ends the press; true when it had fired (the caller swallows the click that follows). */
  end(): boolean {
    const fired = this.fired;
    this.cancel();
    return fired;
  }

  cancel(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = undefined;
    this.origin = undefined;
    this.fired = false;
  }
}

// On the web the event is the browser's: the point is that of its first touch.
function pointOf(event: GestureResponderEvent): Point {
  const native = event.nativeEvent as unknown as { pageX?: number; pageY?: number; touches?: ArrayLike<{ pageX: number; pageY: number }> };
  const touch = native.touches?.[0];
  return { x: touch?.pageX ?? native.pageX ?? 0, y: touch?.pageY ?? native.pageY ?? 0 };
}
const touchCount = (event: GestureResponderEvent) => event.nativeEvent.touches?.length ?? 1;

/** Touch handlers for a row's root view; nothing happens while disabled. */
export function useLongPress(onLongPress: () => void, enabled: boolean) {
  const [tracker] = useState(() => new LongPressTracker(onLongPress));
  useEffect(() => {
    tracker.setHandler(onLongPress);
  });
  useEffect(() => () => tracker.cancel(), [tracker]);
  useEffect(() => {
    if (!enabled) tracker.cancel();
  }, [enabled, tracker]);
  return useMemo(
    () =>
      enabled
        ? {
            onTouchStart: (event: GestureResponderEvent) => tracker.start(pointOf(event), touchCount(event)),
            onTouchMove: (event: GestureResponderEvent) => tracker.move(pointOf(event)),
            onTouchEnd: () => {
              if (tracker.end()) swallowTrailingClick();
            },
            onTouchCancel: () => tracker.cancel(),
          }
        : {},
    [enabled, tracker],
  );
}
