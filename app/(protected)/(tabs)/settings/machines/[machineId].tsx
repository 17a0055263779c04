import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsMachineRoute() {
  return <ScreenPlaceholder titleKey="settings.machines.machineTitle" title="Machine" />;
}
