import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SessionsDetailRoute() {
  return <ScreenPlaceholder titleKey="sessions.sessionTitle" title="Session" />;
}
