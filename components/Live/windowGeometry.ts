// Where the floating call window sits: centred at 800 x 500, kept 16 px inside the page, resizable down to
// 400 x 300, minimised to a 320 x 240 corner panel, and filling phones.

export const WINDOW_WIDTH = 800;
export const WINDOW_HEIGHT = 500;
export const MIN_WIDTH = 400;
export const MIN_HEIGHT = 300;
export const MINIMISED_WIDTH = 320;
export const MINIMISED_HEIGHT = 240;
export const EDGE_MARGIN = 16;
export const PHONE_MAX_WIDTH = 600;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export type ResizeEdge = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';
export const RESIZE_EDGES: readonly ResizeEdge[] = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'];

export const fillsScreen = (viewport: Viewport) => viewport.width <= PHONE_MAX_WIDTH;

const maxWidth = (v: Viewport) => Math.max(0, v.width - 2 * EDGE_MARGIN);
const maxHeight = (v: Viewport) => Math.max(0, v.height - 2 * EDGE_MARGIN);
const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), Math.max(low, high));

export function initialRect(viewport: Viewport): Rect {
  const width = Math.min(WINDOW_WIDTH, maxWidth(viewport));
  const height = Math.min(WINDOW_HEIGHT, maxHeight(viewport));
  return {
    width,
    height,
    x: Math.max(EDGE_MARGIN, Math.round((viewport.width - width) / 2)),
    y: Math.max(EDGE_MARGIN, Math.round((viewport.height - height) / 2)),
  };
}

/** The rectangle kept inside the page: no larger than the page less the margins, never past an edge. */
export function clampRect(rect: Rect, viewport: Viewport): Rect {
  const width = clamp(rect.width, Math.min(MIN_WIDTH, maxWidth(viewport)), maxWidth(viewport));
  const height = clamp(rect.height, Math.min(MIN_HEIGHT, maxHeight(viewport)), maxHeight(viewport));
  return {
    width,
    height,
    x: clamp(rect.x, EDGE_MARGIN, viewport.width - width - EDGE_MARGIN),
    y: clamp(rect.y, EDGE_MARGIN, viewport.height - height - EDGE_MARGIN),
  };
}

export function moveRect(start: Rect, dx: number, dy: number, viewport: Viewport): Rect {
  return clampRect({ ...start, x: start.x + dx, y: start.y + dy }, viewport);
}

/** Drags an edge or corner; the opposite edge stays where it was. */
export function resizeRect(start: Rect, edge: ResizeEdge, dx: number, dy: number, viewport: Viewport): Rect {
  let { x, y, width, height } = start;
  const right = start.x + start.width;
  const bottom = start.y + start.height;
  if (edge.includes('e')) width = clamp(start.width + dx, MIN_WIDTH, viewport.width - EDGE_MARGIN - start.x);
  if (edge.includes('s')) height = clamp(start.height + dy, MIN_HEIGHT, viewport.height - EDGE_MARGIN - start.y);
  if (edge.includes('w')) {
    width = clamp(start.width - dx, MIN_WIDTH, right - EDGE_MARGIN);
    x = right - width;
  }
  if (edge.includes('n')) {
    height = clamp(start.height - dy, MIN_HEIGHT, bottom - EDGE_MARGIN);
    y = bottom - height;
  }
  return { x, y, width, height };
}

export function minimisedRect(viewport: Viewport): Rect {
  const width = Math.min(MINIMISED_WIDTH, maxWidth(viewport));
  const height = Math.min(MINIMISED_HEIGHT, maxHeight(viewport));
  return { width, height, x: viewport.width - width - EDGE_MARGIN, y: viewport.height - height - EDGE_MARGIN };
}
