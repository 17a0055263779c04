import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function AllRepliesRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
