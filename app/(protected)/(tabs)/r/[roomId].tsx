import { Redirect, useLocalSearchParams } from 'expo-router';

import { EHomeTab, ERoomTab, getRoomRoute, parseRoomRouteParams } from '@/lib/routes';

// Old thread links open the room on the home tab, still at the linked message and thread.
export default function ThreadRoomRedirect() {
  const params = useLocalSearchParams<Record<string, string | string[]>>();
  const { messageId, threadRootId, main } = parseRoomRouteParams(params);
  const roomId = String(params.roomId ?? '');
  return <Redirect href={getRoomRoute(roomId, ERoomTab.Home, { messageId, threadRootId, main, tab: EHomeTab.Home }) as never} />;
}
