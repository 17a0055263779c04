// Links to the work-session screen outside the Sessions tab (a room's card, a notification).

export const WORK_SESSION_SLUG = '/session';

export interface WorkSessionScreenRouteOptions {
  /** The session message to open at. */
  messageId?: string | null;
  /** Where the screen was opened from; "card" puts the focus in the session's composer. */
  from?: 'card' | null;
}

export function getWorkSessionScreenRoute(sessionId: string, { messageId, from }: WorkSessionScreenRouteOptions = {}): string {
  const query = new URLSearchParams();
  if (messageId) query.set('session_message_id', messageId);
  if (from) query.set('session_from', from);
  const search = query.toString();
  return `${WORK_SESSION_SLUG}/${encodeURIComponent(sessionId)}${search ? `?${search}` : ''}`;
}
