import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SentRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
