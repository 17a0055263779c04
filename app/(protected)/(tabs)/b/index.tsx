import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function BookmarksRoute() {
  return <ScreenPlaceholder titleKey="bookmarks.pageTitle" title="Bookmarks" />;
}
