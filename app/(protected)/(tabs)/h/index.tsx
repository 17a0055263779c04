import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function HomeRoute() {
  return <ScreenPlaceholder titleKey="home.pageTitle" title="Home" />;
}
