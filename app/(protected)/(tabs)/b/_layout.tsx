import { BookmarksLayout } from '@/components/Bookmarks';
import { TabStack } from '@/components/navigation/TabStack';

export default function Layout() {
  return (
    <BookmarksLayout>
      <TabStack tab="b" />
    </BookmarksLayout>
  );
}
