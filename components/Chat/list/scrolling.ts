// Scroll rules of the message list that do not need a view: where the end is, when the control to the newest
// message shows, which input is the user's, and which targets were already fetched around.

/** Within this many pixels of the bottom the list is at its end. */
export const AT_END_PX = 8;
/** A page that arrived still shows as loading for this long, so the indicator does not flicker. */
export const PAGE_LOADING_TAIL_MS = 100;
/** A programmatic scroll to an edge counts as finished after this long. */
export const EDGE_SCROLL_DONE_MS = 1000;
/** An animated scroll to the top snaps to it after this long. */
export const SNAP_TO_TOP_MS = 350;
/** The scroll-to-bottom control fades in and out over this long. */
export const SCROLL_CONTROL_FADE_MS = 250;
/** Older or newer pages are asked for when the view comes within this many viewport heights of an edge. */
export const EDGE_PAGING_VIEWPORTS = 1;

export interface ScrollMetrics {
  offset: number;
  viewportHeight: number;
  contentHeight: number;
}

export const distanceToEnd = ({ offset, viewportHeight, contentHeight }: ScrollMetrics) =>
  Math.max(0, contentHeight - (offset + viewportHeight));

export const isAtEnd = (metrics: ScrollMetrics) => distanceToEnd(metrics) <= AT_END_PX;

/** More than half the window height away from the bottom. */
export const showsScrollToBottom = (metrics: ScrollMetrics, windowHeight: number) => distanceToEnd(metrics) > windowHeight / 2;

export const nearTop = ({ offset, viewportHeight }: ScrollMetrics) => offset <= viewportHeight * EDGE_PAGING_VIEWPORTS;

export const nearBottom = (metrics: ScrollMetrics) => distanceToEnd(metrics) <= metrics.viewportHeight * EDGE_PAGING_VIEWPORTS;

const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ', 'Spacebar']);

/** A key that scrolls the list, unless it is typed into a field. */
export function isScrollKey(key: string, target: EventTarget | null): boolean {
  if (!SCROLL_KEYS.has(key)) return false;
  const el = target as { isContentEditable?: boolean; tagName?: string } | null;
  if (el?.isContentEditable) return false;
  const tag = el?.tagName?.toLowerCase();
  return tag !== 'input' && tag !== 'textarea' && tag !== 'select';
}

// The last target fetched around, per room and thread: coming back to it does not fetch again.
const fetchedTargets = new Map<string, string>();

const conversationKey = (roomId: string, threadRootId: string | null | undefined) => `${roomId}:${threadRootId ?? ''}`;

export function wasFetchedAround(roomId: string, threadRootId: string | null | undefined, messageId: string): boolean {
  return fetchedTargets.get(conversationKey(roomId, threadRootId)) === messageId;
}

export function rememberFetchedAround(roomId: string, threadRootId: string | null | undefined, messageId: string): void {
  fetchedTargets.set(conversationKey(roomId, threadRootId), messageId);
}

export function forgetFetchedTargets(): void {
  fetchedTargets.clear();
}

/** The list's identity: changing the room, the thread or the target starts a fresh list. */
export const messageListKey = (roomId: string, threadRootId?: string | null, targetMessageId?: string | null) =>
  `${roomId}:${threadRootId ?? ''}:${targetMessageId ?? ''}`;
