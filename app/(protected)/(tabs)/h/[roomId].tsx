import { useLocalSearchParams } from 'expo-router';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { ERoomTab, parseRoomRouteParams } from '@/lib/routes';

export default function HomeRoomRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const roomId = String(raw.roomId ?? '');
  return <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Home} params={parseRoomRouteParams(raw)} />;
}
