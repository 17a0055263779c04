import { FULLSCREEN_INPUT_VERTICAL_OFFSET, MAX_HEIGHT, MAX_HEIGHT_REACHED_TOLERANCE, MIN_HEIGHT } from './constants';

/** The field's height for its content: grows from MIN_HEIGHT to MAX_HEIGHT and scrolls beyond. */
export function inputHeightFor(contentHeight: number): number {
  if (!Number.isFinite(contentHeight)) return MIN_HEIGHT;
  return Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, Math.ceil(contentHeight)));
}

/** The Expand / Collapse toggle shows once the content reaches the maximum height. */
export function maxHeightReached(contentHeight: number): boolean {
  return contentHeight >= MAX_HEIGHT - MAX_HEIGHT_REACHED_TOLERANCE;
}

/** The expanded field fills the window (the visible viewport on touch screens) less the offset and accessories. */
export function expandedInputHeight(viewportHeight: number, accessoriesHeight = 0): number {
  return Math.max(MIN_HEIGHT, viewportHeight - FULLSCREEN_INPUT_VERTICAL_OFFSET - accessoriesHeight);
}
