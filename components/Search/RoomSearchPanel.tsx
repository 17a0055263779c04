import { useRouter } from 'expo-router';
import React, { useCallback, useMemo } from 'react';
import { View } from 'react-native';

import { isReplyMatch, useRoomSearch, type SearchResult } from '@/lib/search';
import { useTheme } from '@/lib/theme';

import { SearchResultsView, type SearchViewState } from './SearchResultsView';

/**
 * The search a room opens inside itself (small screens): its results over the conversation, which is hidden from
 * input and from assistive technology meanwhile. A message of this room opens in place.
 */
export function RoomSearchPanel({ roomId, children }: { roomId: string; children: React.ReactNode }) {
  const theme = useTheme();
  const router = useRouter();
  const search = useRoomSearch(roomId);
  const { isOpen, close, update } = search;
  const roomIds = useMemo(() => search.filter.channelIds ?? [roomId], [search.filter.channelIds, roomId]);
  const state: SearchViewState = useMemo(
    () => ({
      query: search.query,
      setQuery: search.setQuery,
      debouncedQuery: search.debouncedQuery,
      context: search.context,
      setContext: (context) => update({ context }),
      chatScope: search.chatScope,
      setChatScope: (scope) => update({ chatScope: scope ?? 'MEMBER' }),
      roomIds,
      chatType: search.chatType ?? null,
      setChatType: (chatType) => update({ chatType: chatType ?? undefined }),
      peopleSource: search.peopleSource ?? null,
      setPeopleSource: (peopleSource) => update({ peopleSource: peopleSource ?? undefined }),
      artifactsType: search.artifactsType ?? null,
      setArtifactsType: (artifactsType) => update({ artifactsType: artifactsType ?? undefined }),
    }),
    [search.query, search.setQuery, search.debouncedQuery, search.context, search.chatScope, search.chatType, search.peopleSource, search.artifactsType, update, roomIds],
  );
  const openHere = useCallback(
    (result: SearchResult) => {
      if (result.resultType !== 'message' || result.channelId !== roomId || !result.messageId) return false;
      const reply = isReplyMatch(result);
      close();
      router.setParams({ messageId: result.messageId, threadRootId: reply ? (result.threadRootId ?? '') : '', main: reply ? 'replies' : '' } as never);
      return true;
    },
    [roomId, close, router],
  );

  return (
    <View style={{ flex: 1 }}>
      <View style={{ flex: 1 }} pointerEvents={isOpen ? 'none' : 'auto'} aria-hidden={isOpen} importantForAccessibility={isOpen ? 'no-hide-descendants' : 'auto'}>
        {children}
      </View>
      {isOpen ? (
        <View testID="room-search" style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, backgroundColor: theme.panel.main }}>
          <SearchResultsView testID="room-search-results" state={state} onClose={close} onOpenResult={openHere} autoFocus />
        </View>
      ) : null}
    </View>
  );
}
