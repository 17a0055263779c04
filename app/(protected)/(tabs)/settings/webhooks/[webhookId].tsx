import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsWebhookRoute() {
  return <ScreenPlaceholder titleKey="settings.webhooks.webhookTitle" title="Webhook" />;
}
