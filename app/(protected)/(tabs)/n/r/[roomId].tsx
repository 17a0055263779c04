import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ActivityRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
