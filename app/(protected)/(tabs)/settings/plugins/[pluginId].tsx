import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsPluginRoute() {
  return <ScreenPlaceholder titleKey="settings.plugins.pluginTitle" title="Plugin" />;
}
