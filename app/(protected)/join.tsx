import { useLocalSearchParams } from 'expo-router';

import { JoinScreen } from '@/components/Accounts/JoinScreen';

export default function JoinRoute() {
  const { token } = useLocalSearchParams<{ token?: string }>();
  return <JoinScreen token={typeof token === 'string' && token !== '' ? token : undefined} />;
}
