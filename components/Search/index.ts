export { MessageSearchProvider, useMessageSearch, type MessageSearchValue } from './MessageSearchProvider';
export { SearchOverlay, type SearchScope } from './SearchOverlay';
export { SearchResultsView, type SearchResultsViewProps, type SearchViewState } from './SearchResultsView';
export { SearchScreen, SearchSidePanel } from './SearchScreen';
export { SearchRoomScreen } from './SearchRoomScreen';
export { HighlightedText } from './HighlightedText';
export { RoomSearchPanel } from './RoomSearchPanel';
