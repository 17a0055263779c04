import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsBillingRoute() {
  return <ScreenPlaceholder titleKey="settings.billing.title" title="Billing" />;
}
