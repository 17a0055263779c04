import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsCustomPluginRoute() {
  return <ScreenPlaceholder titleKey="settings.plugins.customTitle" title="Custom server" />;
}
