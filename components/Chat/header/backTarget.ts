import { ALL_REPLIES_ROUTE, BOOKMARKS_ROUTE, EHomeTab, ERoomTab, getHomeRoute, LIVE_ROUTE, NOTIFICATIONS_ROUTE, TASKS_ROUTE, type RoomRouteParams } from '@/lib/routes';

// Where "Back" of a room goes when it has no return target: the list the room was opened from.
export function roomBackTarget(tab: ERoomTab, params: Pick<RoomRouteParams, 'returnTo' | 'tab'>, pathname: string): string {
  if (params.returnTo) return params.returnTo;
  if (pathname.startsWith(`${ALL_REPLIES_ROUTE}/`)) return ALL_REPLIES_ROUTE;
  if (pathname.startsWith(`${BOOKMARKS_ROUTE}/`)) return BOOKMARKS_ROUTE;
  if (pathname.startsWith(`${TASKS_ROUTE}/`)) return TASKS_ROUTE;
  switch (tab) {
    case ERoomTab.Activities:
      return NOTIFICATIONS_ROUTE;
    case ERoomTab.Live:
      return LIVE_ROUTE;
    case ERoomTab.DMs:
      return getHomeRoute(EHomeTab.Dms);
    default:
      return getHomeRoute(params.tab ?? EHomeTab.Threads);
  }
}
