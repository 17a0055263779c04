import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function AllRepliesRoute() {
  return <ScreenPlaceholder titleKey="allReplies.pageTitle" title="Replies" />;
}
