import { DRAFT_ENTRY_SLUG, DRAFTS_ROUTE, HOME_ROUTE, NOTIFICATIONS_ROUTE } from '@/lib/routes';

// The canonical name of a direct message is "dm:" and its members' sorted ids; the same people always name the
// same conversation.

export function uniqueUserIds(userIds: readonly (string | null | undefined)[]): string[] {
  return [...new Set(userIds.filter((id): id is string => typeof id === 'string' && id.trim() !== '').map((id) => id.trim()))];
}

export function dmCanonicalName(userIds: readonly string[]): string {
  return `dm:${[...new Set(userIds)].sort().join(':')}`;
}

const SENT_LIST_ROUTE = `${NOTIFICATIONS_ROUTE}/sent`;
const ACTIVITY_LISTS = [DRAFTS_ROUTE, DRAFT_ENTRY_SLUG, SENT_LIST_ROUTE];

/** Whether a return target is the drafts or the sent list, whose rooms open on the activities tab. */
export function returnsToActivityList(returnTo: string | null | undefined): boolean {
  if (!returnTo) return false;
  const path = returnTo.split(/[?#]/)[0];
  return ACTIVITY_LISTS.includes(path);
}

/**
 * Where an opened direct message goes: the room on the home tab, or on the activities tab when coming back to the
 * drafts or sent list; a caller's query string is appended as it stands.
 */
export function dmRoomHref(roomId: string, options: { returnTo?: string | null; query?: string | null } = {}): string {
  const id = encodeURIComponent(roomId);
  const base = returnsToActivityList(options.returnTo)
    ? `${NOTIFICATIONS_ROUTE}/r/${id}?returnTo=${encodeURIComponent(options.returnTo!)}`
    : `${HOME_ROUTE}/${id}?tab=home`;
  const query = options.query?.replace(/^[?&]+/, '');
  return query ? `${base}&${query}` : base;
}
