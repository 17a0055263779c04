export { UNREAD_PILL_ENTER_MS, UNREAD_PILL_ENTER_OFFSET_PX, UNREAD_PILL_EXIT_MS, UnreadPill, unreadPillLabel, type UnreadPillProps } from './UnreadPill';
