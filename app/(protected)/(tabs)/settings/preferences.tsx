import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsPreferencesRoute() {
  return <ScreenPlaceholder titleKey="settings.preferences.title" title="Preferences" />;
}
