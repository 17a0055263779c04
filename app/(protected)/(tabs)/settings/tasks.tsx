import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsTasksRoute() {
  return <ScreenPlaceholder titleKey="settings.tasks.title" title="Tasks" />;
}
