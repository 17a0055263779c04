import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ActivityRoute() {
  return <ScreenPlaceholder titleKey="notifications.pageTitle" title="Activity" />;
}
