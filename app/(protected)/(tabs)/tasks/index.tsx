import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ScheduledTasksRoute() {
  return <ScreenPlaceholder titleKey="scheduledTasks.pageTitle" title="Scheduled tasks" />;
}
