export {
  BOOKMARKS_STALE_TIME_MS,
  BOOKMARK_IDS_STALE_TIME_MS,
  useBookmarkMessage,
  useDeleteMessageBookmark,
  useMessageBookmarkIds,
  useMessageBookmarks,
  type BookmarkIds,
  type DeleteBookmarkVariables,
} from './queries';
export { getBookmarkPreview } from './preview';
export { notifyBookmark, setBookmarkToaster, type BookmarkToast } from './notify';
