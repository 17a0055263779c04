import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsWebhooksRoute() {
  return <ScreenPlaceholder titleKey="settings.webhooks.title" title="Webhooks" />;
}
