import { LiveCallsScreen } from '@/components/Live';

export default function LiveRoute() {
  return <LiveCallsScreen />;
}
