import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function LiveRoomRoute() {
  return <ScreenPlaceholder titleKey="live.roomTitle" title="Live session" />;
}
