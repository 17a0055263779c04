import { useLocalSearchParams } from 'expo-router';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { ERoomTab, parseRoomRouteParams } from '@/lib/routes';

// A bookmarked message in its room (with its thread for a reply); its back target is the bookmarks list.
export default function BookmarkRoomRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const roomId = String(raw.roomId ?? '');
  return <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Home} params={parseRoomRouteParams(raw)} />;
}
