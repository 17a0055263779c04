import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SessionsRoute() {
  return <ScreenPlaceholder titleKey="sessions.pageTitle" title="Sessions" />;
}
