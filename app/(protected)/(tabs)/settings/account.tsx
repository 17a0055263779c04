import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsAccountRoute() {
  return <ScreenPlaceholder titleKey="settings.account.title" title="Account" />;
}
