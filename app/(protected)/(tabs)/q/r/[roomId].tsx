import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SearchRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
