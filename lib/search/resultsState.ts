import { useGlobalSearchParams, useLocalSearchParams, useRouter } from 'expo-router';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { QUERY_DEBOUNCE_MS } from './constants';
import { encodeSearchFilter, parseSearchRouteParams, type ParsedSearchRoute, type SearchPageContext, type SearchUrlFilter } from './route';
import { clampSearchQuery } from './text';
import type { SearchArtifactType, SearchChatScope, SearchChatType } from './types';
import { useDebouncedValue } from './useDebouncedValue';

export interface SearchResultsState extends ParsedSearchRoute {
  /** What is typed, shown at once. */
  query: string;
  debouncedQuery: string;
  setQuery: (text: string) => void;
  setFilter: (filter: SearchUrlFilter) => void;
  setContext: (context: SearchPageContext) => void;
  setChatType: (type: SearchChatType | null) => void;
  setChatScope: (scope: SearchChatScope | null) => void;
  setPeopleSource: (source: 'MEMBERS' | 'CONTACTS' | null) => void;
  setArtifactsType: (type: SearchArtifactType | null) => void;
}

/**
 * The /q page bound to its address: the typed text is written back once typing pauses. A panel outside the tab's
 * screens (the large screen's side panel) reads the global address instead of its own.
 */
export function useSearchResultsState({ global = false }: { global?: boolean } = {}): SearchResultsState {
  const local = useLocalSearchParams<Record<string, string | string[]>>();
  const globalParams = useGlobalSearchParams<Record<string, string | string[]>>();
  const raw = global ? globalParams : local;
  const router = useRouter();
  const parsed = useMemo(() => parseSearchRouteParams(raw), [raw]);
  const [query, setTyped] = useState(parsed.q);
  const debouncedQuery = useDebouncedValue(query, QUERY_DEBOUNCE_MS).trim();

  // The address changed from outside (a link, back): the field follows it.
  const lastWritten = useRef(parsed.q);
  useEffect(() => {
    if (parsed.q === lastWritten.current) return;
    lastWritten.current = parsed.q;
    setTyped(parsed.q);
  }, [parsed.q]);

  const set = useCallback((params: Record<string, string>) => router.setParams(params as never), [router]);
  useEffect(() => {
    if (debouncedQuery === lastWritten.current.trim()) return;
    lastWritten.current = debouncedQuery;
    set({ q: debouncedQuery });
  }, [debouncedQuery, set]);

  const setQuery = useCallback((text: string) => setTyped(clampSearchQuery(text)), []);
  const setFilter = useCallback((filter: SearchUrlFilter) => set({ filter: encodeSearchFilter(filter) }), [set]);
  const setContext = useCallback((context: SearchPageContext) => set({ context: context === 'all' ? '' : context }), [set]);
  const setChatType = useCallback((type: SearchChatType | null) => set({ chatType: type ?? '' }), [set]);
  const setChatScope = useCallback((scope: SearchChatScope | null) => set({ chatScope: scope === 'DISCOVER' ? 'DISCOVER' : '' }), [set]);
  const setPeopleSource = useCallback((source: 'MEMBERS' | 'CONTACTS' | null) => set({ peopleSource: source ?? '' }), [set]);
  const setArtifactsType = useCallback((type: SearchArtifactType | null) => set({ artifactsType: type ?? '' }), [set]);

  return { ...parsed, query, debouncedQuery, setQuery, setFilter, setContext, setChatType, setChatScope, setPeopleSource, setArtifactsType };
}
