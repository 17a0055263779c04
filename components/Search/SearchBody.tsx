import React, { useCallback } from 'react';
import { ScrollView, View, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { EmptyState, SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { ALL_VIEW_PREVIEW_COUNT, MIN_SUBSTRING_QUERY_LENGTH, type SearchChatScope, type SearchContext, type SearchMode, type SearchResult } from '@/lib/search';
import { px, space, useTheme } from '@/lib/theme';

import { ContextResults, NoResults } from './ContextResults';
import type { ModeSearches } from './useModeSearches';

export function KeepTyping() {
  return (
    <EmptyState
      icon="search"
      title={t('search:keepTyping.title', 'Keep typing')}
      description={t('search:keepTyping.description', 'Type at least {{count}} characters to search.', { count: MIN_SUBSTRING_QUERY_LENGTH })}
    />
  );
}

export interface SearchBodyProps {
  mode: SearchMode;
  query: string;
  modeSearches: ModeSearches;
  selectedKey?: string | null;
  onPress: (result: SearchResult) => void;
  onModeChange: (mode: SearchMode) => void;
  chatScope: SearchChatScope;
  onChatScopeChange: (scope: SearchChatScope) => void;
  /** Side by side: messages beside the other kinds in the "all" mode. */
  columns: boolean;
  /** Shown while nothing is typed (recent searches). */
  idle?: React.ReactNode;
  /** Choices of the page above the results (chat type, people source, artifact type). */
  choices?: React.ReactNode;
}

const NEAR_END_PX = 240;

function ScopeChips({ scope, onChange }: { scope: SearchChatScope; onChange: (scope: SearchChatScope) => void }) {
  return (
    <View style={{ flexDirection: 'row', gap: space(2), paddingHorizontal: space(3), paddingVertical: space(2) }}>
      <SButton size="xsmall" variant={scope === 'MEMBER' ? 'solid' : 'outline'} intent={scope === 'MEMBER' ? 'primary' : 'default'} label={t('search:scope.member', 'Your chats')} onPress={() => onChange('MEMBER')} />
      <SButton size="xsmall" variant={scope === 'DISCOVER' ? 'solid' : 'outline'} intent={scope === 'DISCOVER' ? 'primary' : 'default'} label={t('search:scope.discover', 'Discover')} onPress={() => onChange('DISCOVER')} />
    </View>
  );
}

/** The results of a mode: one list, or in "all" the messages beside previews of people, chats and artifacts. */
export function SearchBody({ mode, query, modeSearches, selectedKey, onPress, onModeChange, chatScope, onChatScopeChange, columns, idle, choices }: SearchBodyProps) {
  const theme = useTheme();
  const { searches, keepTyping, isTeam } = modeSearches;
  const primary: SearchContext = mode === 'all' || mode === 'in' ? 'messages' : mode;
  const onScroll = useCallback(
    (event: NativeSyntheticEvent<NativeScrollEvent>) => {
      const { contentOffset, contentSize, layoutMeasurement } = event.nativeEvent;
      if (contentOffset.y + layoutMeasurement.height >= contentSize.height - NEAR_END_PX) searches[primary].loadMore();
    },
    [searches, primary],
  );

  const chips = mode === 'chats' && isTeam ? <ScopeChips scope={chatScope} onChange={onChatScopeChange} /> : null;
  let content: React.ReactNode;
  if (keepTyping) content = <KeepTyping />;
  else if (query === '' && !(mode === 'chats' && chatScope === 'DISCOVER')) content = idle ?? null;
  else if (mode === 'all') {
    const all = [searches.messages, searches.people, searches.chats, searches.artifacts];
    const nothing = all.every((s) => s.isSuccess && s.results.length === 0 && !s.hasNextPage);
    const side = (
      <>
        <ContextResults context="people" title={t('search:section.people', 'People')} search={searches.people} query={query} onPress={onPress} selectedKey={selectedKey} preview={ALL_VIEW_PREVIEW_COUNT} onShowMore={() => onModeChange('people')} showEmpty={modeSearches.filtered.people} compact />
        <ContextResults context="chats" title={t('search:section.chats', 'Chats')} search={searches.chats} query={query} onPress={onPress} selectedKey={selectedKey} preview={ALL_VIEW_PREVIEW_COUNT} onShowMore={() => onModeChange('chats')} showEmpty={modeSearches.filtered.chats} compact />
        <ContextResults context="artifacts" title={t('search:section.artifacts', 'Artifacts')} search={searches.artifacts} query={query} onPress={onPress} selectedKey={selectedKey} preview={ALL_VIEW_PREVIEW_COUNT} onShowMore={() => onModeChange('artifacts')} showEmpty={modeSearches.filtered.artifacts} compact />
      </>
    );
    const messages = <ContextResults context="messages" title={t('search:section.messages', 'Messages')} search={searches.messages} query={query} onPress={onPress} selectedKey={selectedKey} showEmpty={false} />;
    content = nothing ? (
      <NoResults />
    ) : columns ? (
      <View style={{ flexDirection: 'row', gap: space(4), alignItems: 'flex-start' }}>
        <View style={{ flex: 3, minWidth: 0 }}>{messages}</View>
        <View style={{ flex: 2, minWidth: 0, borderLeftWidth: px(theme.borderWidth.thin), borderLeftColor: theme.border.subtle, paddingLeft: space(2) }}>{side}</View>
      </View>
    ) : (
      <>
        {side}
        {messages}
      </>
    );
  } else {
    content = <ContextResults context={primary} search={searches[primary]} query={query} onPress={onPress} selectedKey={selectedKey} />;
  }

  return (
    <View style={{ flex: 1, minHeight: 0 }}>
      {chips}
      {choices}
      <ScrollView testID="search-results" style={{ flex: 1 }} contentContainerStyle={{ padding: space(2), flexGrow: 1 }} onScroll={onScroll} scrollEventThrottle={100} keyboardShouldPersistTaps="handled">
        {content}
      </ScrollView>
    </View>
  );
}
