import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ScheduledRoute() {
  return <ScreenPlaceholder titleKey="scheduled.pageTitle" title="Scheduled" />;
}
