export { MessageList, type MessageListHandle, type MessageListHistory, type MessageListOverlayState, type MessageListProps } from './MessageList';
export { buildRows, type BuildRowsInput, type MessageListRow } from './rows';
export { createScrollStore, useScrollState, type ScrollState, type ScrollStore } from './scrollStore';
export {
  AT_END_PX,
  EDGE_SCROLL_DONE_MS,
  PAGE_LOADING_TAIL_MS,
  SCROLL_CONTROL_FADE_MS,
  SNAP_TO_TOP_MS,
  distanceToEnd,
  forgetFetchedTargets,
  isAtEnd,
  isScrollKey,
  messageListKey,
  showsScrollToBottom,
} from './scrolling';
export { ListUnreadPill, type ListUnreadPillProps } from './ListUnreadPill';
