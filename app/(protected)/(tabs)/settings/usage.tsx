import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsUsageRoute() {
  return <ScreenPlaceholder titleKey="settings.usage.title" title="Usage" />;
}
