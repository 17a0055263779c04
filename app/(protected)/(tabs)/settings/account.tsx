import { AccountSettingsScreen } from '@/components/Settings/AccountSettingsScreen';

export default function SettingsAccountRoute() {
  return <AccountSettingsScreen />;
}
