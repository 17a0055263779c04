export * from './types';
export * from './constants';
export { canonicalIds, stableFilterKey } from './filters';
export { SearchQueryKeys, searchWorkspaceFor } from './keys';
export {
  clampSearchQuery,
  codePointLength,
  graphemeLength,
  isSearchQueryTooShort,
  matchesPeopleQuery,
  minimumQueryLength,
  normalizePeopleQuery,
  searchQueryFor,
} from './text';
export {
  artifactToResult,
  isReplyMatch,
  isSearchContextError,
  SEARCH_PATH,
  searchContext,
  SearchContextError,
  searchParams,
  searchResultKey,
  type SearchContextRequest,
} from './api';
export { searchRuns, useActiveWorkspaceId, useUnifiedSearch, type UnifiedSearch, type UseUnifiedSearchOptions } from './queries';
export { getRecentSearches, recordRecentSearch, removeRecentSearch, useRecentSearches, withRecentSearch } from './recent';
export {
  cycleSearchMode,
  initialSearchMode,
  offeredModeOrAll,
  offeredSearchModes,
  SEARCH_MODES,
  searchModeFilters,
  type ModeQuery,
  type SearchMode,
  type SearchModeState,
} from './modes';
export {
  encodeSearchFilter,
  getSearchRoomRoute,
  getSearchRoute,
  parseSearchFilter,
  parseSearchRouteParams,
  SEARCH_ROUTE,
  searchRouteEntries,
  type ParsedSearchRoute,
  type SearchPageContext,
  type SearchRoomTarget,
  type SearchRouteState,
  type SearchUrlFilter,
} from './route';
export { useSearchResultsState, type SearchResultsState } from './resultsState';
export {
  getRoomSearchState,
  MAX_ROOM_SEARCHES,
  resetRoomSearches,
  RoomSearchProvider,
  roomSearchCount,
  roomSearchKey,
  updateRoomSearch,
  useRoomSearch,
  type RoomSearch,
  type RoomSearchState,
} from './roomSearch';
export { useDebouncedValue } from './useDebouncedValue';
export { highlightParts, type HighlightPart } from './highlight';
export { FROM_PEOPLE_FILTER, fromFilterFailed, fromFilterOptions, type FilterOption, type FromOptionsInput } from './fromFilter';
