import { ProfileScreen } from '@/components/Accounts/ProfileScreen';

export default function ProfileRoute() {
  return <ProfileScreen />;
}
