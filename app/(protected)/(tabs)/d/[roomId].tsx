import { Redirect, useLocalSearchParams } from 'expo-router';

import { EHomeTab, ERoomTab, getRoomRoute, parseRoomRouteParams } from '@/lib/routes';

// Direct-message links open the room on the home tab's direct-message scope, still at the linked message and thread.
export default function DirectMessageRoomRedirect() {
  const params = useLocalSearchParams<Record<string, string | string[]>>();
  const { messageId, threadRootId, main } = parseRoomRouteParams(params);
  const roomId = String(params.roomId ?? '');
  return <Redirect href={getRoomRoute(roomId, ERoomTab.Home, { messageId, threadRootId, main, tab: EHomeTab.Dms }) as never} />;
}
