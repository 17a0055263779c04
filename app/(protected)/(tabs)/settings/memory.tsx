import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsMemoryRoute() {
  return <ScreenPlaceholder titleKey="settings.memory.title" title="Memory" />;
}
