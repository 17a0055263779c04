import { useIsFocused, useRouter } from 'expo-router';
import React, { useCallback, useEffect, useRef, useState } from 'react';
import { FlatList, Pressable, View, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { EmptyState, RowSkeleton, SButton, Text } from '@/components/kit';
import { SearchField } from '@/components/Layout/SearchField';
import { subscribeTabReset } from '@/components/navigation/tabs';
import { t } from '@/lib/i18n';
import {
  WORK_SESSIONS_AUTO_PAGE_LIMIT,
  WORK_SESSION_SCOPES,
  getWorkSessionRoute,
  normalizeWorkSessionSearch,
  useWorkSessions,
  workSessionScopeLabel,
  type WorkSessionScope,
  type WorkSessionSummary,
} from '@/lib/tasks';
import { space, useScreenSm, useTheme, useUsingTouch } from '@/lib/theme';

import { ListFooter } from './ListParts';
import { WorkSessionRow } from './WorkSessionRow';

// The work sessions of the user (or of one room): scopes, a search, and paging that stops by itself after a few
// pages the user did not ask for.

export const WORK_SESSION_SEARCH_DEBOUNCE_MS = 250;
const SESSIONS_RESET_KEY = 'sessions';

export interface WorkSessionListProps {
  /** Only this room's sessions (the room's session panel). */
  channelId?: string | null;
  /** The session open beside the list. */
  selectedSessionId?: string | null;
  /** Instead of opening /sessions/{id}. */
  onSelect?: (sessionId: string) => void;
}

function useDebounced(value: string, ms: number): string {
  const [debounced, setDebounced] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setDebounced(value), ms);
    return () => clearTimeout(timer);
  }, [ms, value]);
  return debounced;
}

/** Whether the end of the list may fetch the next page without the user asking. */
export function mayLoadNextPage(state: { hasNextPage: boolean; isLastPageEmpty: boolean; pageCount: number; touched: boolean }): boolean {
  if (!state.hasNextPage || state.isLastPageEmpty) return false;
  return state.touched || state.pageCount < WORK_SESSIONS_AUTO_PAGE_LIMIT;
}

export function WorkSessionList({ channelId, selectedSessionId, onSelect }: WorkSessionListProps) {
  const theme = useTheme();
  const router = useRouter();
  const focused = useIsFocused();
  const small = useScreenSm();
  const touch = useUsingTouch();
  const [scope, setScope] = useState<WorkSessionScope>('active');
  const [search, setSearch] = useState('');
  const debounced = useDebounced(search, WORK_SESSION_SEARCH_DEBOUNCE_MS);
  const listKey = `${scope}|${normalizeWorkSessionSearch(debounced)}`;
  // Scrolling or asking for more (for this scope and search) ends the polling of later pages.
  const [touchedKey, setTouchedKey] = useState<string | null>(null);
  const touched = touchedKey === listKey;
  const sessions = useWorkSessions({ channelId, status: scope, search: debounced, visible: focused, pollWhilePaginated: !touched });
  const listRef = useRef<FlatList<WorkSessionSummary>>(null);

  useEffect(() => {
    if (channelId) return undefined;
    return subscribeTabReset(SESSIONS_RESET_KEY, () => {
      setScope('active');
      setSearch('');
    });
  }, [channelId]);

  useEffect(() => {
    listRef.current?.scrollToOffset({ offset: 0, animated: false });
  }, [listKey]);

  const { hasNextPage, isLastPageEmpty, pageCount, isFetchingNextPage, isFetchNextPageError, fetchNextPage } = sessions;
  const more = mayLoadNextPage({ hasNextPage, isLastPageEmpty, pageCount, touched });
  const offerContinue = hasNextPage && !more && !isFetchingNextPage && !isFetchNextPageError;

  const onEndReached = useCallback(() => {
    if (more && !isFetchingNextPage && !isFetchNextPageError) void fetchNextPage();
  }, [fetchNextPage, isFetchNextPageError, isFetchingNextPage, more]);

  const onScroll = useCallback(
    (event: NativeSyntheticEvent<NativeScrollEvent>) => {
      if (event.nativeEvent.contentOffset.y > 0 && !touched) setTouchedKey(listKey);
    },
    [listKey, touched],
  );

  const continueSearching = useCallback(() => {
    setTouchedKey(listKey);
    void fetchNextPage();
  }, [fetchNextPage, listKey]);

  const open = useCallback(
    (session: WorkSessionSummary) => {
      if (onSelect) onSelect(session.sessionId);
      else router.push(getWorkSessionRoute(session.sessionId) as never);
    },
    [onSelect, router],
  );

  let footer: React.ReactNode = null;
  if (isFetchingNextPage) footer = <ListFooter loading />;
  else if (isFetchNextPageError) footer = <ListFooter action={{ label: t('workSessions.retry', 'Retry'), onPress: () => void fetchNextPage() }} />;
  else if (offerContinue) footer = <ListFooter action={{ label: t('workSessions.continueSearching', 'Continue searching'), onPress: continueSearching, testID: 'sessions-continue' }} />;

  let body: React.ReactNode;
  if (sessions.isVersionError) {
    body = (
      <EmptyState
        center
        icon="update"
        title={t('workSessions.updateRequiredTitle', 'Update required')}
        description={t('workSessions.updateRequiredText', 'A new version of Corvessa is available. Please update to continue using the app.')}
      />
    );
  } else if (sessions.isLoading) body = <RowSkeleton preset="session" />;
  else if (sessions.isError && !sessions.data) {
    body = (
      <EmptyState
        center
        icon="warning"
        intent="error"
        title={t('workSessions.loadFailed', 'Could not load sessions')}
        actions={<SButton size="small" label={t('workSessions.retry', 'Retry')} onPress={() => void sessions.refetch()} />}
      />
    );
  } else if (sessions.sessions.length === 0 && !isFetchingNextPage) {
    body = (
      <View style={{ flex: 1 }}>
        <EmptyState center icon="work-session" title={hasNextPage ? t('workSessions.emptySoFar', 'No sessions found so far.') : t('workSessions.empty', 'No sessions found.')} />
        {footer}
      </View>
    );
  } else {
    body = (
      <FlatList
        ref={listRef}
        testID="session-list"
        data={sessions.sessions}
        keyExtractor={(session) => session.sessionId}
        renderItem={({ item }) => <WorkSessionRow session={item} selected={item.sessionId === selectedSessionId} allowSpinner={!small && !touch} onPress={open} />}
        onEndReached={onEndReached}
        onEndReachedThreshold={0.2}
        onScroll={onScroll}
        scrollEventThrottle={100}
        contentContainerStyle={{ paddingVertical: space(1), gap: 2 }}
        ListFooterComponent={footer}
      />
    );
  }

  return (
    <View style={{ flex: 1 }}>
      <View accessibilityRole="tablist" style={{ flexDirection: 'row', gap: 2, paddingHorizontal: space(2), paddingVertical: space(2) }}>
        {WORK_SESSION_SCOPES.map((one) => {
          const active = one === scope;
          return (
            <Pressable
              key={one}
              testID={`sessions-scope-${one}`}
              accessibilityRole="tab"
              accessibilityState={{ selected: active }}
              onPress={() => setScope(one)}
              style={{ paddingHorizontal: space(2), height: 28, justifyContent: 'center', borderRadius: 14, backgroundColor: active ? theme.color.gray[10] : 'transparent' }}
            >
              <Text size="small" weight={active ? 'semibold' : 'normal'} color={active ? theme.primary : theme.secondary}>
                {workSessionScopeLabel(one)}
              </Text>
            </Pressable>
          );
        })}
      </View>
      <View style={{ paddingBottom: space(2) }}>
        <SearchField value={search} onChangeText={setSearch} placeholder={t('workSessions.search', 'Search sessions')} />
      </View>
      {body}
    </View>
  );
}
