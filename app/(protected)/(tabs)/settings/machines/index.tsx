import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsMachinesRoute() {
  return <ScreenPlaceholder titleKey="settings.machines.title" title="Machines" />;
}
