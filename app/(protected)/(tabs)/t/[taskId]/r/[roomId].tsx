import { useLocalSearchParams } from 'expo-router';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { ERoomTab, parseRoomRouteParams } from '@/lib/routes';

// A task's message in its room (with its thread for a reply); its back target is the task list.
export default function TaskRoomRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const roomId = String(raw.roomId ?? '');
  return <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Home} params={parseRoomRouteParams(raw)} />;
}
