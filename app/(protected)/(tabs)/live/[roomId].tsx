import { useLocalSearchParams } from 'expo-router';

import { LiveRoomScreen } from '@/components/Live';
import { parseRoomRouteParams } from '@/lib/routes';

export default function LiveRoomRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const roomId = String(raw.roomId ?? '');
  return <LiveRoomScreen key={roomId} roomId={roomId} params={parseRoomRouteParams(raw)} />;
}
