import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function NotificationTaskRoute() {
  return <ScreenPlaceholder titleKey="tasks.taskTitle" title="Task" />;
}
