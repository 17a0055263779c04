import { HOME_ROUTE, NOTIFICATIONS_ROUTE } from '@/lib/routes';

// The shareable link of one message: where the room opens in the tab the person is in, with the message, and the
// thread it sits in when one is open.

export interface MessageLinkInput {
  /** The page origin, or the configured app URL outside a browser. */
  origin: string;
  /** The current page path; the room's own path in it is kept. */
  pathname: string | null | undefined;
  roomId: string;
  messageId: string;
  /** The open thread, when the list shows one. */
  threadRootId?: string | null;
}

/** The room's path in the current tab; the activities tab links to the home tab instead. */
export function roomPathInTab(pathname: string | null | undefined, roomId: string): string {
  const home = `${HOME_ROUTE}/${encodeURIComponent(roomId)}`;
  if (!pathname) return home;
  const segments = pathname.split('/');
  const at = segments.findIndex((segment, index) => index > 0 && safeDecode(segment) === roomId);
  if (at < 0) return home;
  const path = segments.slice(0, at + 1).join('/');
  if (path === NOTIFICATIONS_ROUTE || path.startsWith(`${NOTIFICATIONS_ROUTE}/`)) return home;
  return path;
}

function safeDecode(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function buildMessageLink({ origin, pathname, roomId, messageId, threadRootId }: MessageLinkInput): string {
  const query = new URLSearchParams();
  query.set('messageId', messageId);
  if (threadRootId) query.set('threadRootId', threadRootId);
  query.set('main', threadRootId ? 'replies' : 'channel');
  return `${origin.replace(/\/+$/, '')}${roomPathInTab(pathname, roomId)}?${query.toString()}`;
}

/** The replies view of a thread in the home tab. */
export function repliesViewHref(roomId: string, threadRootId: string): string {
  const query = new URLSearchParams({ main: 'replies', threadRootId });
  return `${HOME_ROUTE}/${encodeURIComponent(roomId)}?${query.toString()}`;
}
