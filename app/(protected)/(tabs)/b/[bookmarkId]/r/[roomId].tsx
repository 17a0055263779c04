import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function BookmarkRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
