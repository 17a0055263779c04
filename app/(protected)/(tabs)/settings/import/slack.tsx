import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsImportSlackRoute() {
  return <ScreenPlaceholder titleKey="settings.import.slackTitle" title="Import from Slack" />;
}
