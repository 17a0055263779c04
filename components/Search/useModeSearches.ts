import { useMemo } from 'react';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import {
  ALL_VIEW_PREVIEW_COUNT,
  graphemeLength,
  MIN_SUBSTRING_QUERY_LENGTH,
  searchModeFilters,
  searchResultKey,
  useUnifiedSearch,
  type SearchArtifactType,
  type SearchChatScope,
  type SearchChatType,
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
  chatType?: SearchChatType | null;
  peopleSource?: 'MEMBERS' | 'CONTACTS' | null;
  artifactsType?: SearchArtifactType | null;
}

export interface ModeSearches {
  /** Fewer than the minimum graphemes typed: nothing is searched. */
  keepTyping: boolean;
  searches: Record<SearchContext, UnifiedSearch>;
  runs: Record<SearchContext, boolean>;
  /** The rows as shown, in order, for keyboard selection. */
  rows: SearchResult[];
  isTeam: boolean;
  /** Kinds narrowed by a choice of the page: shown in "all" even when they found nothing. */
  filtered: Record<SearchContext, boolean>;
}

const CONTEXTS: readonly SearchContext[] = ['messages', 'people', 'chats', 'artifacts'];

/** The searches a mode runs, with the filters of each; those the mode does not run stay idle. */
export function useModeSearches({ mode, query, roomIds, chatScope, fromIds, chatType, peopleSource, artifactsType }: ModeSearchInput): ModeSearches {
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id ?? null;
  const isTeam = !!workspace && workspace.type?.toLowerCase() !== 'personal';
  const keepTyping = query !== '' && graphemeLength(query) < MIN_SUBSTRING_QUERY_LENGTH;
  const planned = useMemo(() => searchModeFilters({ mode, roomIds, fromIds, chatScope, query }), [mode, roomIds, fromIds, chatScope, query]);
  // The page's own choices narrow the kinds they belong to.
  const filtersOf = (context: SearchContext): SearchFilters | undefined => {
    const base = planned.find((p) => p.context === context)?.filters;
    if (!base) return undefined;
    if (context === 'chats' && chatType) return { chats: { ...base.chats, type: chatType } };
    if (context === 'people' && peopleSource) return { people: { ...base.people, source: peopleSource } };
    if (context === 'artifacts' && artifactsType) return { artifacts: { type: artifactsType } };
    return base;
  };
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

  const filtered = { messages: !!fromIds?.length, chats: !!chatType, people: !!peopleSource, artifacts: !!artifactsType };
  return { keepTyping, searches, runs, rows, isTeam, filtered };
}

export const rowKey = searchResultKey;
