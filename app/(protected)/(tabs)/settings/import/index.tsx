import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsImportRoute() {
  return <ScreenPlaceholder titleKey="settings.import.title" title="Import" />;
}
