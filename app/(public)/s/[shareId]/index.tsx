import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ShareRoute() {
  return <ScreenPlaceholder titleKey="sharing.pageTitle" title="Shared item" />;
}
