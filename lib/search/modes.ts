import type { SearchChatScope, SearchContext, SearchFilters } from './types';

export type SearchMode = 'all' | 'in' | 'messages' | 'chats' | 'people' | 'artifacts';
export const SEARCH_MODES: readonly SearchMode[] = ['all', 'in', 'messages', 'chats', 'people', 'artifacts'];

/** The modes offered: "in" only when the search was opened for rooms. */
export function offeredSearchModes(roomIds: readonly string[]): SearchMode[] {
  return SEARCH_MODES.filter((mode) => mode !== 'in' || roomIds.length > 0);
}

export function initialSearchMode(roomIds: readonly string[]): SearchMode {
  return roomIds.length > 0 ? 'in' : 'all';
}

/** Tab and Shift+Tab: the next or previous offered mode, wrapping around; an unknown mode counts as "all". */
export function cycleSearchMode(mode: SearchMode, roomIds: readonly string[], step: 1 | -1): SearchMode {
  const modes = offeredSearchModes(roomIds);
  const at = Math.max(0, modes.indexOf(mode));
  return modes[(at + step + modes.length) % modes.length]!;
}

export function offeredModeOrAll(mode: SearchMode, roomIds: readonly string[]): SearchMode {
  return offeredSearchModes(roomIds).includes(mode) ? mode : 'all';
}

export interface SearchModeState {
  mode: SearchMode;
  roomIds: readonly string[];
  fromIds?: readonly string[];
  chatScope?: SearchChatScope;
  query: string;
}

export interface ModeQuery {
  context: SearchContext;
  filters: SearchFilters;
}

/** Which searches a mode runs, each with its filters. */
export function searchModeFilters({ mode, roomIds, fromIds, chatScope = 'MEMBER', query }: SearchModeState): ModeQuery[] {
  const queries: ModeQuery[] = [];
  const from = fromIds && fromIds.length ? [...fromIds] : undefined;
  if (mode === 'all' || mode === 'in' || mode === 'messages') {
    const messages = { ...(mode === 'in' && roomIds.length ? { in: [...roomIds] } : {}), ...(from ? { from } : {}) };
    queries.push({ context: 'messages', filters: { messages } });
  }
  if (mode === 'all' || (mode === 'chats' && chatScope === 'MEMBER')) queries.push({ context: 'chats', filters: { chats: { scope: 'MEMBER' } } });
  if (mode === 'chats' && chatScope === 'DISCOVER' && query.trim() !== '') {
    queries.push({ context: 'chats', filters: { chats: { scope: 'DISCOVER', excludeJoined: true } } });
  }
  if (mode === 'all' || mode === 'people') queries.push({ context: 'people', filters: {} });
  if (mode === 'all' || mode === 'artifacts') queries.push({ context: 'artifacts', filters: {} });
  return queries;
}
