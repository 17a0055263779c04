import { MemorySettingsScreen } from '@/components/Context';

export default function SettingsMemoryRoute() {
  return <MemorySettingsScreen />;
}
