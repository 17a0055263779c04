import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsModelsRoute() {
  return <ScreenPlaceholder titleKey="settings.models.title" title="Models" />;
}
