import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function DirectMessagesRoute() {
  return <ScreenPlaceholder titleKey="directMessages.pageTitle" title="Direct messages" />;
}
