import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function TasksRoute() {
  return <ScreenPlaceholder titleKey="tasks.pageTitle" title="Tasks" />;
}
