import { useGlobalSearchParams, usePathname } from 'expo-router';

import { ERoomTab, getRoomTabFallbackRoute } from '@/lib/routes';

const ROOM_TABS: readonly string[] = Object.values(ERoomTab);

// The room tab of a path ("/n/r/x" and "/n/replies/r/x" are the activities tab) and whether it shows a room.
export function roomTabOfPath(pathname: string): ERoomTab {
  const first = pathname.split('/').filter(Boolean)[0] ?? '';
  return ROOM_TABS.includes(first) ? (first as ERoomTab) : ERoomTab.Home;
}

// The open room and the fallback of the tab it is shown on.
export function useOpenRoomRoute(): { openRoomId: string | undefined; fallback: string } {
  const pathname = usePathname();
  const { roomId, tab } = useGlobalSearchParams<{ roomId?: string; tab?: string }>();
  return { openRoomId: typeof roomId === 'string' ? roomId : undefined, fallback: getRoomTabFallbackRoute(roomTabOfPath(pathname), tab) };
}
