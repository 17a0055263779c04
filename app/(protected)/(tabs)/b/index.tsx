import { BookmarksIndex } from '@/components/Bookmarks';

export default function BookmarksRoute() {
  return <BookmarksIndex />;
}
