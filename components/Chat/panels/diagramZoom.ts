// Zoom of a diagram in the code-preview panel, as a multiple of the diagram's own size. It opens fitted to the
// panel's width (never enlarged); buttons and Ctrl + wheel (and the pinch that browsers report as one) step it;
// reset returns to the fitted view.

export const DIAGRAM_ZOOM_MIN = 0.25;
export const DIAGRAM_ZOOM_MAX = 4;
export const DIAGRAM_ZOOM_STEP = 1.25;

export type ZoomDirection = 'in' | 'out';

export function zoomStep(scale: number, direction: ZoomDirection): number {
  const next = direction === 'in' ? scale * DIAGRAM_ZOOM_STEP : scale / DIAGRAM_ZOOM_STEP;
  // Rounded so that stepping in and back out lands on the same value.
  const rounded = Math.round(next * 1000) / 1000;
  return Math.min(DIAGRAM_ZOOM_MAX, Math.max(DIAGRAM_ZOOM_MIN, rounded));
}

/** The zoom a wheel event asks for, or null when it is a plain scroll (no Ctrl) or has no vertical movement. */
export function wheelZoomDirection(event: { ctrlKey: boolean; deltaY: number }): ZoomDirection | null {
  if (!event.ctrlKey || event.deltaY === 0) return null;
  return event.deltaY < 0 ? 'in' : 'out';
}

/** The zoom at which a diagram `width` wide fits `available`, never above its own size. */
export function fitZoom(width: number, available: number): number {
  if (!(width > 0) || !(available > 0)) return 1;
  return Math.max(DIAGRAM_ZOOM_MIN, Math.min(1, available / width));
}
