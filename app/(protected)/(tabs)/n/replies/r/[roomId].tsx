import { useLocalSearchParams } from 'expo-router';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { ERoomTab, parseRoomRouteParams } from '@/lib/routes';

// A followed thread opened from the replies list: the room with the thread beside it.
export default function AllRepliesRoomRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const roomId = String(raw.roomId ?? '');
  return <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Activities} params={parseRoomRouteParams(raw)} />;
}
