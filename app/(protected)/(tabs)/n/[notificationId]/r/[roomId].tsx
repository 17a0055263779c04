import { useLocalSearchParams } from 'expo-router';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { ERoomTab, parseRoomRouteParams } from '@/lib/routes';

// A notification opened at its room (and message or thread); its back target is the activities list.
export default function NotificationRoomRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const roomId = String(raw.roomId ?? '');
  return <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Activities} params={parseRoomRouteParams(raw)} />;
}
