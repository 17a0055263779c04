import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ShareViewRoute() {
  return <ScreenPlaceholder titleKey="sharing.viewTitle" title="Shared item" />;
}
