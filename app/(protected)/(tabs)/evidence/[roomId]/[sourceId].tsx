import { useLocalSearchParams } from 'expo-router';

import { EvidenceScreen } from '@/components/Context';

export default function EvidenceRoute() {
  const { roomId, sourceId, ref } = useLocalSearchParams<{ roomId: string; sourceId: string; ref?: string | string[] }>();
  return <EvidenceScreen roomId={roomId ?? ''} sourceId={sourceId ?? ''} refParam={ref} />;
}
