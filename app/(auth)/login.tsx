import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function LoginRoute() {
  return <ScreenPlaceholder titleKey="login.pageTitle" title="Log in" />;
}
