import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function LiveRoute() {
  return <ScreenPlaceholder titleKey="live.pageTitle" title="Live" />;
}
