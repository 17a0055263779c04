import { useLocalSearchParams } from 'expo-router';

import { RoomView } from '@/components/Chat/RoomView';

export default function HomeRoomRoute() {
  const { roomId, messageId } = useLocalSearchParams<{ roomId: string; messageId?: string }>();
  return <RoomView key={roomId} roomId={String(roomId ?? '')} messageId={messageId || null} />;
}
