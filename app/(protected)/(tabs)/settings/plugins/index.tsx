import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsPluginsRoute() {
  return <ScreenPlaceholder titleKey="settings.plugins.title" title="Plugins" />;
}
