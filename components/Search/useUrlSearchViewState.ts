import { useMemo } from 'react';

import { useSearchResultsState } from '@/lib/search';

import type { SearchViewState } from './SearchResultsView';

/** The results view's state from the /q address. */
export function useUrlSearchViewState(options: { global?: boolean } = {}): SearchViewState {
  const s = useSearchResultsState(options);
  const channelIds = s.filter.channelIds;
  const roomIds = useMemo(() => channelIds ?? (s.filter.channelId ? [s.filter.channelId] : []), [channelIds, s.filter.channelId]);
  return useMemo(
    () => ({
      query: s.query,
      setQuery: s.setQuery,
      debouncedQuery: s.debouncedQuery,
      context: s.context,
      setContext: s.setContext,
      chatScope: s.chatScope,
      setChatScope: s.setChatScope,
      roomIds,
      fromIds: s.filter.from,
      chatType: s.chatType,
      setChatType: s.setChatType,
      peopleSource: s.peopleSource,
      setPeopleSource: s.setPeopleSource,
      artifactsType: s.artifactsType,
      setArtifactsType: s.setArtifactsType,
    }),
    [s.query, s.setQuery, s.debouncedQuery, s.context, s.setContext, s.chatScope, s.setChatScope, roomIds, s.filter.from, s.chatType, s.setChatType, s.peopleSource, s.setPeopleSource, s.artifactsType, s.setArtifactsType],
  );
}
