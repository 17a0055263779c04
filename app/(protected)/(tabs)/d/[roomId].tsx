import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function DirectMessageRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
