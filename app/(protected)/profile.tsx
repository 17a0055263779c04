import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ProfileRoute() {
  return <ScreenPlaceholder titleKey="profile.pageTitle" title="Profile" />;
}
