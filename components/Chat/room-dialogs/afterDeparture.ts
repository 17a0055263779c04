import type { QueryClient } from '@tanstack/react-query';

import { invalidateRoomLists, removeRoomFromLists } from '@/lib/rooms';

// A room the user left or deleted is gone from their view: its own queries (meta, members, messages) are dropped
// rather than refetched, since every refetch would now answer 403/404.
export function forgetRoom(queryClient: QueryClient, workspaceId: string | null | undefined, roomId: string): void {
  queryClient.removeQueries({ predicate: (query) => query.queryKey.includes(roomId) });
  if (workspaceId) {
    removeRoomFromLists(queryClient, workspaceId, roomId);
    invalidateRoomLists(queryClient, workspaceId);
  }
}
