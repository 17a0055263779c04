import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function HomeRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
