import { useInfiniteQuery, type InfiniteData } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef } from 'react';

import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';

import { isSearchContextError, searchContext } from './api';
import { SEARCH_GC_MS, SEARCH_PAGE_SIZE, SEARCH_STALE_MS } from './constants';
import { searchWorkspaceFor, SearchQueryKeys } from './keys';
import { isSearchQueryTooShort, searchQueryFor } from './text';
import type { SearchContext, SearchContextReply, SearchFilters, SearchResult } from './types';

export interface UseUnifiedSearchOptions {
  context: SearchContext;
  query: string;
  filters?: SearchFilters;
  enabled?: boolean;
  refetchCached?: boolean;
  /** The active workspace; read from the stored choice when not given. */
  workspaceId?: string | null;
  /** Page size; SEARCH_PAGE_SIZE unless a picker asks for more. */
  limit?: number;
}

export interface UnifiedSearch {
  results: SearchResult[];
  isSuccess: boolean;
  isLoading: boolean;
  isFetching: boolean;
  isFetchingNextPage: boolean;
  hasNextPage: boolean;
  loadMore: () => void;
  isQueryTooShort: boolean;
  truncated: boolean;
  degradedReason: string | null;
  isError: boolean;
  isFetchNextPageError: boolean;
  errorReason: string | null;
  refetch: () => void;
}

/** Whether the paging hook would ask the service at all for this context and query. */
export function searchRuns(context: SearchContext, query: string, filters?: SearchFilters, enabled = true): boolean {
  if (!enabled || isSearchQueryTooShort(context, query, filters)) return false;
  const discover = context === 'chats' && filters?.chats?.scope === 'DISCOVER';
  return searchQueryFor(context, query) !== '' || discover;
}

export function useActiveWorkspaceId(): string | undefined {
  return useStoreValue(ActiveWorkspaceIdStore);
}

export function useUnifiedSearch({ context, query, filters, enabled = true, refetchCached = true, workspaceId, limit = SEARCH_PAGE_SIZE }: UseUnifiedSearchOptions): UnifiedSearch {
  const storedWorkspace = useActiveWorkspaceId();
  const active = workspaceId === undefined ? storedWorkspace : workspaceId;
  const sent = searchQueryFor(context, query);
  const tooShortTyped = isSearchQueryTooShort(context, query, filters);
  const runs = searchRuns(context, query, filters, enabled);
  const queryKey = SearchQueryKeys.context(context, searchWorkspaceFor(context, filters, active), sent, filters, limit);
  const keyText = JSON.stringify(queryKey);

  const search = useInfiniteQuery<SearchContextReply, Error, InfiniteData<SearchContextReply, string | null>, readonly unknown[], string | null>({
    queryKey,
    queryFn: ({ pageParam, signal }) => searchContext({ context, query: sent, filters, cursor: pageParam, limit, signal }),
    initialPageParam: null,
    getNextPageParam: (last) => last.nextCursor || undefined,
    enabled: runs,
    staleTime: refetchCached ? SEARCH_STALE_MS : Infinity,
    gcTime: SEARCH_GC_MS,
    meta: { persist: false },
  });

  const pages = useMemo(() => (runs ? (search.data?.pages ?? []) : []), [runs, search.data]);
  const results = useMemo(() => pages.flatMap((page) => page.results), [pages]);
  const degraded = pages.find((page) => page.status === 'degraded');
  const degradedReason = degraded ? (degraded.reason ?? null) : null;
  const refetching = search.isFetching && !search.isFetchingNextPage && !!search.data;

  // A "load more" while the first pages refetch waits for that refetch, and is dropped if the search changed.
  const pendingKey = useRef<string | null>(null);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = search;
  const loadMore = useCallback(() => {
    if (!hasNextPage || isFetchingNextPage) return;
    if (refetching) {
      pendingKey.current = keyText;
      return;
    }
    void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, refetching, keyText, fetchNextPage]);
  useEffect(() => {
    if (refetching || pendingKey.current === null) return;
    const wanted = pendingKey.current;
    pendingKey.current = null;
    if (wanted === keyText && hasNextPage) void fetchNextPage();
  }, [refetching, keyText, hasNextPage, fetchNextPage]);

  const { refetch: refetchQuery } = search;
  const refetch = useCallback(() => void refetchQuery(), [refetchQuery]);
  const error = runs ? search.error : null;

  return {
    results,
    isSuccess: runs && search.isSuccess,
    isLoading: runs && search.isLoading,
    isFetching: runs && search.isFetching,
    isFetchingNextPage: runs && search.isFetchingNextPage,
    hasNextPage: runs && !!search.hasNextPage,
    loadMore,
    isQueryTooShort: tooShortTyped || degraded?.reason === 'query_too_short',
    truncated: !!pages[pages.length - 1]?.truncated,
    degradedReason,
    isError: runs && search.isError && !search.isFetchNextPageError,
    isFetchNextPageError: runs && search.isFetchNextPageError,
    errorReason: isSearchContextError(error) ? error.reason : null,
    refetch,
  };
}
