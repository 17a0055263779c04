import { useMemo } from 'react';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import {
  ALL_VIEW_PREVIEW_COUNT,
  graphemeLength,
  MIN_SUBSTRING_QUERY_LENGTH,
  searchModeFilters,
  searchResultKey,
  useUnifiedSearch,
  type SearchChatScope,
  type SearchContext,
  type SearchFilters,
  type SearchMode,
  type SearchResult,
  type UnifiedSearch,
} from '@/lib/search';

export interface ModeSearchInput {
  mode: SearchMode;
  query: string;
  roomIds: readonly string[];
  chatScope: SearchChatScope;
  fromIds?: readonly string[];
}

export interface ModeSearches {
  /** Fewer than the minimum graphemes typed: nothing is searched. */
  keepTyping: boolean;
  searches: Record<SearchContext, UnifiedSearch>;
  runs: Record<SearchContext, boolean>;
  /** The rows as shown, in order, for keyboard selection. */
  rows: SearchResult[];
  isTeam: boolean;
}

const CONTEXTS: readonly SearchContext[] = ['messages', 'people', 'chats', 'artifacts'];

/** The searches a mode runs, with the filters of each; those the mode does not run stay idle. */
export function useModeSearches({ mode, query, roomIds, chatScope, fromIds }: ModeSearchInput): ModeSearches {
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id ?? null;
  const isTeam = !!workspace && workspace.type?.toLowerCase() !== 'personal';
  const keepTyping = query !== '' && graphemeLength(query) < MIN_SUBSTRING_QUERY_LENGTH;
  const planned = useMemo(() => searchModeFilters({ mode, roomIds, fromIds, chatScope, query }), [mode, roomIds, fromIds, chatScope, query]);
  const filtersOf = (context: SearchContext): SearchFilters | undefined => planned.find((p) => p.context === context)?.filters;
  const runs = {} as Record<SearchContext, boolean>;
  for (const context of CONTEXTS) runs[context] = !keepTyping && query !== '' && !!filtersOf(context);
  const searches: Record<SearchContext, UnifiedSearch> = {
    messages: useUnifiedSearch({ context: 'messages', query, filters: filtersOf('messages'), enabled: runs.messages, workspaceId }),
    people: useUnifiedSearch({ context: 'people', query, filters: filtersOf('people'), enabled: runs.people, workspaceId }),
    chats: useUnifiedSearch({ context: 'chats', query, filters: filtersOf('chats'), enabled: runs.chats, workspaceId }),
    artifacts: useUnifiedSearch({ context: 'artifacts', query, filters: filtersOf('artifacts'), enabled: runs.artifacts, workspaceId }),
  };

  const messages = searches.messages.results;
  const people = searches.people.results;
  const chats = searches.chats.results;
  const artifacts = searches.artifacts.results;
  const rows = useMemo(() => {
    if (mode === 'all') {
      const preview = (list: SearchResult[]) => list.slice(0, ALL_VIEW_PREVIEW_COUNT);
      return [...messages, ...preview(people), ...preview(chats), ...preview(artifacts)];
    }
    const byContext: Record<SearchContext, SearchResult[]> = { messages, people, chats, artifacts };
    return byContext[mode === 'in' ? 'messages' : mode];
  }, [mode, messages, people, chats, artifacts]);

  return { keepTyping, searches, runs, rows, isTeam };
}

export const rowKey = searchResultKey;
