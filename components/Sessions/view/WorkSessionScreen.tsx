import { useRouter } from 'expo-router';
import React, { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { FlatList, View, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Caption, Loader, SButton, Text } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { SessionControls } from '@/components/Sessions/toolbar';
import { SessionHeader } from '@/components/Tasks';
import { isSessionTerminal, useWorkSessionControls } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { isSessionVersionError, useLiveWorkSessionHistory, useWorkSessionComposer } from '@/lib/session-messages';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';
import { px, space, useTheme } from '@/lib/theme';

import { QuestionPanel } from './QuestionPanel';
import { buildSessionRows, type SessionRow } from './rows';
import { SessionComposer } from './SessionComposer';
import { SessionRowView } from './SessionMessageRow';
import type { WorkSessionScreenProps } from './types';

// One agent session as a conversation: its trigger, history and live output, the question it waits on, and a
// composer to steer it. Older and newer pages load at the list's edges.

/** How close to an edge, as a share of the visible height, a scroll must come to load the next page. */
export const EDGE_LOAD_THRESHOLD = 0.2;

type Direction = 'older' | 'newer';

function errorTextOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : t('chats:workSession.history.unavailable', 'Session history is unavailable.');
}

export function WorkSessionScreen({ sessionId, anchorMessageId = null, workspaceId: givenWorkspaceId, headerAccessory, focusComposer = false }: WorkSessionScreenProps) {
  const theme = useTheme();
  const router = useRouter();
  // "Go to latest messages" drops the route's anchor until the route names another.
  const [droppedAnchor, setDroppedAnchor] = useState<string | null>(null);
  const anchor = anchorMessageId && anchorMessageId !== droppedAnchor ? anchorMessageId : null;

  const history = useLiveWorkSessionHistory(sessionId, anchor);
  const activeWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const workspaceId = givenWorkspaceId ?? history.merged?.workspaceId ?? activeWorkspaceId ?? null;
  const controls = useWorkSessionControls(workspaceId, sessionId);
  const hasNewerPages = !!history.hasNextPage;
  const versionError = isSessionVersionError(history.error);
  const composer = useWorkSessionComposer(workspaceId, sessionId, controls, history.messages, hasNewerPages, history.refreshLatestHistory, {
    loaded: !!history.data,
    loadFailed: history.isError,
  });

  const record = controls.snapshot ?? history.live.session();
  const trigger = history.merged?.triggerMessage ?? null;
  const triggerInHeader = !!anchor && !!trigger && anchor === trigger.id;
  const sessionRunning = record?.state === 'running' || record?.state === 'waiting';
  const rows = useMemo(
    () => buildSessionRows({ messages: composer.messages, trigger, triggerInHeader, sessionRunning }),
    [composer.messages, trigger, triggerInHeader, sessionRunning],
  );

  // Edge loads: one at a time, a direction asked for meanwhile waits its turn.
  const list = useRef<FlatList<SessionRow>>(null);
  const loading = useRef<Direction | null>(null);
  const queued = useRef<Direction | null>(null);
  const [loadError, setLoadError] = useState<{ direction: Direction; error: unknown } | null>(null);
  const { fetchPreviousPage, fetchNextPage, hasPreviousPage, hasNextPage } = history;
  const loadRef = useRef<(direction: Direction) => void>(() => undefined);
  const load = useCallback(
    (direction: Direction) => {
      if (loading.current) {
        if (loading.current !== direction) queued.current = direction;
        return;
      }
      if (direction === 'older' ? !hasPreviousPage : !hasNextPage) return;
      loading.current = direction;
      setLoadError(null);
      void (direction === 'older' ? fetchPreviousPage() : fetchNextPage()).then((result) => {
        loading.current = null;
        if (result.isError) setLoadError({ direction, error: result.error });
        const next = queued.current;
        queued.current = null;
        if (next && !result.isError) loadRef.current(next);
      });
    },
    [fetchPreviousPage, fetchNextPage, hasPreviousPage, hasNextPage],
  );
  useLayoutEffect(() => {
    loadRef.current = load;
  }, [load]);

  const nearBottom = useRef(true);
  const onScroll = useCallback(
    (event: NativeSyntheticEvent<NativeScrollEvent>) => {
      const { contentOffset, contentSize, layoutMeasurement } = event.nativeEvent;
      const edge = layoutMeasurement.height * EDGE_LOAD_THRESHOLD;
      const fromBottom = contentSize.height - layoutMeasurement.height - contentOffset.y;
      nearBottom.current = fromBottom <= Math.max(edge, 24);
      if (contentOffset.y <= edge) load('older');
      if (fromBottom <= edge) load('newer');
    },
    [load],
  );
  const [showLatest, setShowLatest] = useState(false);
  const onScrollEnd = useCallback(() => setShowLatest(!nearBottom.current), []);

  // The list follows new content only from near the bottom of the newest page, with no load running.
  const onContentSizeChange = useCallback(() => {
    if (nearBottom.current && !hasNextPage && !loading.current) list.current?.scrollToEnd({ animated: false });
  }, [hasNextPage]);

  const goToLatest = () => {
    if (anchor) {
      setDroppedAnchor(anchor);
      router.setParams({ session_message_id: undefined } as never);
    } else {
      list.current?.scrollToEnd({ animated: true });
    }
    nearBottom.current = true;
    setShowLatest(false);
  };

  const title = history.merged?.title?.trim() || (typeof record?.title === 'string' ? record.title.trim() : '') || null;

  const actions = {
    canRetry: composer.canRetry,
    canRetryRejected: composer.canRetryRejected,
    retry: () => void composer.retry(),
    retryRejected: (id: string) => void composer.retryRejected(id),
    dismissRejected: composer.dismissRejected,
  };

  let body: React.ReactNode;
  if (versionError) {
    body = (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', gap: space(2), padding: space(6) }} testID="session-update-required">
        <Text weight="semibold">{t('chats:workSession.history.updateRequired', 'Update required')}</Text>
        <Caption>{errorTextOf(history.error)}</Caption>
      </View>
    );
  } else if (history.isError && !history.data) {
    body = (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', gap: space(2), padding: space(6) }} testID="session-history-error">
        <Text>{errorTextOf(history.error)}</Text>
        <View>
          <SButton size="small" variant="outline" label={t('chats:workSession.retry', 'Retry')} onPress={() => void history.refetch()} />
        </View>
      </View>
    );
  } else if (!history.data) {
    body = (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center' }}>
        <Loader />
      </View>
    );
  } else {
    const edgeError = loadError ? (
      <View style={{ flexDirection: 'row', justifyContent: 'center', alignItems: 'center', gap: space(2), paddingVertical: space(2) }}>
        {isSessionVersionError(loadError.error) ? (
          <Caption>{errorTextOf(loadError.error)}</Caption>
        ) : (
          <SButton size="xsmall" variant="outline" label={t('chats:workSession.retry', 'Retry')} onPress={() => load(loadError.direction)} testID="session-load-retry" />
        )}
      </View>
    ) : null;
    body = (
      <FlatList
        ref={list}
        testID="session-message-list"
        data={rows}
        keyExtractor={(row) => row.key}
        renderItem={({ item }) => (
          <View style={{ width: '100%', maxWidth: px(theme.containerWidth.large), alignSelf: 'center', paddingHorizontal: space(4), paddingVertical: space(2) }}>
            <SessionRowView row={item} actions={actions} />
          </View>
        )}
        onScroll={onScroll}
        onMomentumScrollEnd={onScrollEnd}
        onScrollEndDrag={onScrollEnd}
        scrollEventThrottle={100}
        onContentSizeChange={onContentSizeChange}
        ListHeaderComponent={
          <>
            {loadError?.direction === 'older' ? edgeError : null}
            {hasPreviousPage ? (
              <View style={{ alignItems: 'center', paddingVertical: space(2) }}>
                <SButton size="xsmall" variant="ghost" label={t('chats:workSession.loadOlder', 'Load older messages')} loading={history.isFetchingPreviousPage} onPress={() => load('older')} testID="session-load-older" />
              </View>
            ) : null}
          </>
        }
        ListEmptyComponent={
          <View style={{ alignItems: 'center', padding: space(6) }}>
            <Caption>{t('chats:workSession.empty', 'No session messages yet.')}</Caption>
          </View>
        }
        ListFooterComponent={
          <>
            {history.isFetchingNextPage ? <Loader /> : null}
            {loadError?.direction === 'newer' ? edgeError : null}
          </>
        }
        contentContainerStyle={{ paddingVertical: space(3), flexGrow: 1 }}
      />
    );
  }

  return (
    <View style={{ flex: 1, backgroundColor: theme.panel.main }} testID="work-session-screen">
      <PageTitle name={title ?? t('sessions.sessionTitle', 'Session')} />
      <SessionHeader
        sessionId={sessionId}
        title={title}
        loading={!history.data && !history.isError}
        state={record?.state ?? null}
        needsInput={(record?.needsInput as boolean | undefined) ?? null}
        origin={record ? { channelId: record.channelId as string | undefined, triggeringMessageId: record.triggeringMessageId as string | undefined, threadRootId: record.threadRootId as string | undefined } : null}
        actions={
          <>
            <SessionControls controls={controls} />
            {headerAccessory}
          </>
        }
      />
      {triggerInHeader && trigger ? (
        <View style={{ paddingHorizontal: space(4), paddingVertical: space(2), borderBottomWidth: 1, borderBottomColor: theme.border.subtle }} testID="session-header-trigger">
          <Markdown content={trigger.content.map((item) => (typeof item.text === 'string' ? item.text : '')).join(' ')} singleLinePreview muted compact selectable={false} />
        </View>
      ) : null}
      <View style={{ flex: 1 }}>
        {body}
        {history.data && (hasNewerPages || showLatest) ? (
          <View style={{ position: 'absolute', bottom: space(3), alignSelf: 'center' }}>
            <SButton size="xsmall" variant="outline" leftIcon="arrow-down" label={t('chats:workSession.goToLatest', 'Go to latest messages')} onPress={goToLatest} testID="session-go-to-latest" />
          </View>
        ) : null}
      </View>
      <View style={{ width: '100%', maxWidth: px(theme.containerWidth.large), alignSelf: 'center', paddingHorizontal: space(4) }}>
        <QuestionPanel controls={controls} />
      </View>
      {!history.data || (record && isSessionTerminal(record.state)) ? null : <SessionComposer composer={composer} autoFocus={focusComposer} />}
    </View>
  );
}
