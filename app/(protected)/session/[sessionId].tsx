import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SessionRoute() {
  return <ScreenPlaceholder titleKey="sessions.sessionTitle" title="Session" />;
}
