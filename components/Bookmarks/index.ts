export { BookmarksIndex, BookmarksLayout } from './BookmarksLayout';
export { BookmarksList } from './BookmarksList';
