import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsImportTeamsRoute() {
  return <ScreenPlaceholder titleKey="settings.import.teamsTitle" title="Import from Microsoft Teams" />;
}
