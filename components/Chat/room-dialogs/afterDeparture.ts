import type { QueryClient } from '@tanstack/react-query';

import { ERoomType, invalidateRoomLists, removeRoomFromLists } from '@/lib/rooms';
import { EHomeTab, getHomeRoute, isHomeTab, LIVE_ROUTE } from '@/lib/routes';

// A room the user left or deleted is gone from their view: its own queries (meta, members, messages) are dropped
// rather than refetched, since every refetch would now answer 403/404.
export function forgetRoom(queryClient: QueryClient, workspaceId: string | null | undefined, roomId: string): void {
  queryClient.removeQueries({ predicate: (query) => query.queryKey.includes(roomId) });
  if (workspaceId) {
    removeRoomFromLists(queryClient, workspaceId, roomId);
    invalidateRoomLists(queryClient, workspaceId);
  }
}

// Where the app goes once the user has left a room.
export function routeAfterLeaving(roomType: ERoomType | string, homeTab: unknown): string {
  if (roomType === ERoomType.Live) return LIVE_ROUTE;
  if (roomType === ERoomType.DirectMessage) return getHomeRoute(EHomeTab.Dms);
  return getHomeRoute(isHomeTab(homeTab) ? homeTab : EHomeTab.Home);
}
