import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function AuthErrorRoute() {
  return <ScreenPlaceholder titleKey="identity.errorPage.title" title="Sign-in error" />;
}
