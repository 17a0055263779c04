import { useLocalSearchParams } from 'expo-router';

import { RoomScreen } from '@/components/Chat/RoomScreen';

export default function HomeRoomRoute() {
  const { roomId, messageId } = useLocalSearchParams<{ roomId: string; messageId?: string }>();
  return <RoomScreen key={roomId} roomId={String(roomId ?? '')} messageId={messageId || null} />;
}
