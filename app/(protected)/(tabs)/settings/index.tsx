import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsRoute() {
  return <ScreenPlaceholder titleKey="settings.pageTitle" title="Settings" />;
}
