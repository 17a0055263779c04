export const MAX_FILTER_IDS = 50;
export const SEARCH_PAGE_SIZE = 20;
export const MIN_SUBSTRING_QUERY_LENGTH = 2;
export const MIN_FILES_QUERY_LENGTH = 2;
/** In code points. */
export const SEARCH_MAX_LENGTH = 128;
export const MAX_RECENT_SEARCHES = 5;
export const QUERY_DEBOUNCE_MS = 300;
export const ALL_VIEW_PREVIEW_COUNT = 5;
export const SEARCH_STALE_MS = 30000;
export const SEARCH_GC_MS = 300000;
/** Rooms of the "in" filter are searched this many at a time. */
export const IN_FILTER_PAGE_SIZE = 25;
/** The "from" filter adds the authors of this many message results while nothing is typed. */
export const FROM_AUTHORS_COUNT = 20;
