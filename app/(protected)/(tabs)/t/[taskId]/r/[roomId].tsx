import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function TaskRoomRoute() {
  return <ScreenPlaceholder titleKey="rooms.pageTitle" title="Conversation" />;
}
