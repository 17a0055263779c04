import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsSkillsRoute() {
  return <ScreenPlaceholder titleKey="settings.skills.title" title="Skills" />;
}
