import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsMachinesPairRoute() {
  return <ScreenPlaceholder titleKey="settings.machines.pairTitle" title="Pair a machine" />;
}
