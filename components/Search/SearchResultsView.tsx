import React, { useCallback, useEffect, useMemo, useRef } from 'react';
import { View, type TextInput as RNTextInput } from 'react-native';

import { t } from '@/lib/i18n';
import { roomDisplayName, useGetRoomMeta } from '@/lib/rooms';
import { offeredSearchModes, type SearchChatScope, type SearchMode, type SearchPageContext, type SearchResult } from '@/lib/search';
import { px, space, useTheme } from '@/lib/theme';

import { Choices, type ChoiceState } from './Choices';
import { ModeTabs } from './ModeTabs';
import { RecentSearches } from './RecentSearches';
import { SearchBody } from './SearchBody';
import { SearchInput } from './SearchInput';
import { pageContextOf } from './SearchOverlay';
import { useModeSearches } from './useModeSearches';
import { useOpenSearchResult } from './useOpenSearchResult';

export interface SearchViewState extends ChoiceState {
  query: string;
  setQuery: (text: string) => void;
  debouncedQuery: string;
  context: SearchPageContext;
  setContext: (context: SearchPageContext) => void;
  chatScope: SearchChatScope | null;
  setChatScope: (scope: SearchChatScope | null) => void;
  roomIds: readonly string[];
  fromIds?: readonly string[];
}

export interface SearchResultsViewProps {
  state: SearchViewState;
  onClose?: () => void;
  /** Called with the field's focus function once it mounts (and null when it goes). */
  onFieldReady?: (focus: (() => void) | null) => void;
  /** Takes a result before the usual opening (the in-room search keeps messages of its room in place). */
  onOpenResult?: (result: SearchResult) => boolean;
  autoFocus?: boolean;
  columns?: boolean;
  testID?: string;
}

function modeOf(context: SearchPageContext, roomIds: readonly string[]): SearchMode {
  return context === 'messages' && roomIds.length ? 'in' : context;
}

/** The search results as a page or panel: field, modes and results, bound to the state it is given. */
export function SearchResultsView({ state, onClose, onFieldReady, onOpenResult, autoFocus, columns = false, testID }: SearchResultsViewProps) {
  const theme = useTheme();
  const input = useRef<RNTextInput>(null);
  const { roomIds } = state;
  const mode = modeOf(state.context, roomIds);
  const chatScope = state.chatScope ?? 'MEMBER';
  const singleRoom = roomIds.length === 1 ? roomIds[0] : '';
  const meta = useGetRoomMeta(singleRoom);
  const scopeName = (singleRoom && meta.data && roomDisplayName(meta.data)) || t('search:result.channel', 'Channel');

  useEffect(() => {
    if (!onFieldReady) return;
    onFieldReady(() => input.current?.focus());
    return () => onFieldReady(null);
  }, [onFieldReady]);

  const setMode = useCallback(
    (next: SearchMode) => {
      if (next === 'chats') state.setChatScope(null);
      state.setContext(pageContextOf(next));
    },
    [state],
  );
  const modeSearches = useModeSearches({
    mode,
    query: state.debouncedQuery,
    roomIds,
    chatScope,
    fromIds: state.fromIds,
    chatType: state.chatType,
    peopleSource: state.peopleSource,
    artifactsType: state.artifactsType,
  });
  const routeState = useMemo(
    () => ({
      q: state.debouncedQuery,
      context: state.context,
      filter: { ...(roomIds.length ? { channelIds: [...roomIds] } : {}), ...(state.fromIds?.length ? { from: [...state.fromIds] } : {}) },
      chatScope: state.chatScope,
      chatType: state.chatType,
      peopleSource: state.peopleSource,
      artifactsType: state.artifactsType,
    }),
    [state.debouncedQuery, state.context, roomIds, state.chatScope, state.fromIds, state.chatType, state.peopleSource, state.artifactsType],
  );
  const open = useOpenSearchResult(routeState);
  const onPress = useCallback(
    (result: SearchResult) => {
      if (onOpenResult?.(result)) return;
      void open(result);
    },
    [onOpenResult, open],
  );
  const modes = offeredSearchModes(roomIds);

  return (
    <View testID={testID ?? 'search-results-view'} style={{ flex: 1, minHeight: 0, backgroundColor: theme.panel.main }}>
      <View style={{ paddingTop: space(3), gap: space(2), borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}>
        <SearchInput ref={input} testID="search-page-input" value={state.query} onChangeText={state.setQuery} autoFocus={autoFocus} onClose={onClose} />
        <ModeTabs modes={modes} mode={mode} scope={scopeName} onChange={setMode} />
      </View>
      <SearchBody
        mode={mode}
        query={state.debouncedQuery}
        modeSearches={modeSearches}
        onPress={onPress}
        onModeChange={setMode}
        chatScope={chatScope}
        onChatScopeChange={(scope) => state.setChatScope(scope)}
        columns={columns}
        idle={<RecentSearches onPick={state.setQuery} />}
        choices={<Choices mode={mode} state={state} isTeam={modeSearches.isTeam} />}
      />
    </View>
  );
}
