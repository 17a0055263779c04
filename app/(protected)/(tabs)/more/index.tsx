import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function MoreRoute() {
  return <ScreenPlaceholder titleKey="more.pageTitle" title="More" />;
}
