import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsEmojisRoute() {
  return <ScreenPlaceholder titleKey="settings.emojis.title" title="Custom emojis" />;
}
