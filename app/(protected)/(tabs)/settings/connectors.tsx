import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsConnectorsRoute() {
  return <ScreenPlaceholder titleKey="settings.connectors.title" title="Connectors" />;
}
