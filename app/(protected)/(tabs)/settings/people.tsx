import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsPeopleRoute() {
  return <ScreenPlaceholder titleKey="settings.people.title" title="People" />;
}
