import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsPluginCategoryRoute() {
  return <ScreenPlaceholder titleKey="settings.plugins.categoryTitle" title="Plugin category" />;
}
