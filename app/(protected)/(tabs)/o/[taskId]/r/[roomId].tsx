import { Redirect, useLocalSearchParams } from 'expo-router';

import { getSentMessageRoute } from '@/lib/tasks';

const first = (value: string | string[] | undefined) => (Array.isArray(value) ? value[0] : value) || null;

// A sent message under the old sent list opens where the sent list now sends it.
export default function SentRoomRoute() {
  const raw = useLocalSearchParams<{ taskId?: string; roomId?: string; messageId?: string; threadRootId?: string }>();
  const href = getSentMessageRoute(first(raw.taskId) ?? '', { roomId: first(raw.roomId) ?? '', messageId: first(raw.messageId), threadRootId: first(raw.threadRootId) });
  return <Redirect href={href as never} />;
}
