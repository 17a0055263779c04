import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ThreadRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
