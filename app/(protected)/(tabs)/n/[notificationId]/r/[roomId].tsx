import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function NotificationRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
