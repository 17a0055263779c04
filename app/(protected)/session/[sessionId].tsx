import { useLocalSearchParams } from 'expo-router';

import { WorkSessionScreen } from '@/components/Sessions/view';

export default function SessionRoute() {
  const { sessionId, session_message_id, session_from } = useLocalSearchParams<{ sessionId: string; session_message_id?: string; session_from?: string }>();
  return <WorkSessionScreen sessionId={sessionId ?? ''} anchorMessageId={session_message_id ?? null} focusComposer={session_from === 'card'} />;
}
