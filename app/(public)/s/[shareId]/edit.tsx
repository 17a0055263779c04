import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ShareEditRoute() {
  return <ScreenPlaceholder titleKey="sharing.editTitle" title="Edit shared item" />;
}
