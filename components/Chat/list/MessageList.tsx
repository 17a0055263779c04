import { FlashList, type FlashListRef } from '@shopify/flash-list';
import React, { useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type ReactElement, type ReactNode, type Ref } from 'react';
import { View, useWindowDimensions, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { Caption, Loader, RowSkeleton } from '@/components/kit';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { space } from '@/lib/theme';

import { ListScrollControl } from './ListScrollControl';
import { useEdgePaging, useScrollInput } from './listInput';
import { historyIndex, isSettled, shownIndex, useEdgeReveal } from './edgeReveal';
import { DeferRowsContext, RowFrame } from './RowFrame';
import { RowHeights, createRowReleaseQueue } from './rowRelease';
import { RowCache, buildRows, type MessageListRow } from './rows';
import { createScrollStore, type ScrollStore } from './scrollStore';
import {
  EDGE_SCROLL_DONE_MS,
  SNAP_TO_TOP_MS,
  isAtEnd,
  nearBottom,
  nearTop,
  rememberFetchedAround,
  wasFetchedAround,
} from './scrolling';

// The virtualised message list of one conversation: opens at its end or at the route's message, pages at its
// edges, keeps the reader's place while pages and rows arrive, follows the end while the reader is there, and
// hands its scroll state to what floats over it (the unread pill, the scroll controls).

/** What the list needs of the conversation's merged history (`useMergedChatMessages`). */
export interface MessageListHistory {
  messages: Message[];
  isLoading: boolean;
  hasPreviousPage: boolean;
  hasNextPage: boolean;
  isFetchingPreviousPage: boolean;
  isFetchingNextPage: boolean;
  fetchPreviousPage: () => Promise<{ isError?: boolean }>;
  fetchNextPage: () => Promise<{ isError?: boolean }>;
  refetchInitialDataGuarded: (stillWanted?: () => boolean) => Promise<boolean>;
  /** Puts the newest page in place of what is loaded. */
  showNewest: (stillWanted?: () => boolean) => Promise<boolean>;
}

export interface MessageListHandle {
  /** After an admitted send: follow the end and bring the sent message's end into view once it is listed. */
  pinToEnd(originalMessageId?: string | null): void;
  scrollToEnd(animated?: boolean): void;
  /** Brings a row to the top of the view, `viewOffset` px below it (the top inset by default). */
  scrollToIndex(index: number, options?: { animated?: boolean; viewOffset?: number }): Promise<void>;
}

/** The list's state as the overlays over it read it (the unread pill among them). */
export interface MessageListOverlayState {
  store: ScrollStore;
  rows: readonly MessageListRow[];
  topInset: number;
  /** The top of a rendered row in the scroll content, or undefined while it is not laid out. */
  rowTop(index: number): number | undefined;
  scrollToIndex(index: number, options?: { animated?: boolean; viewOffset?: number }): Promise<void>;
  /** Loads one older page: false when it failed or there is none. */
  loadPrevious(): Promise<boolean>;
  hasPreviousPage: boolean;
  /** Registers a listener for the reader's own scroll input (it cancels jumps). */
  onUserInput(listener: () => void): () => void;
}

export interface MessageListProps {
  roomId: string;
  threadRootId?: string | null;
  targetMessageId?: string | null;
  /** A room, or one thread of it. */
  view?: 'room' | 'thread';
  /** The room shows replies in threads (thread roots with their summaries, questions joined to answers). */
  repliesEnabled?: boolean;
  currentUserId?: string | null;
  history: MessageListHistory;
  /** The read marker's position at open: undefined while unknown, null when nothing was read. */
  initialLastReadMessageId?: string | null;
  /** The conversation's first stored message, known once no older page exists. */
  firstMessageId?: string | null;
  renderMessage: (row: MessageListRow) => ReactElement;
  /** Space over the top of the list that floating chrome covers. */
  topInset?: number;
  onAnchoringChange?: (anchoring: boolean) => void;
  renderOverlay?: (state: MessageListOverlayState) => ReactNode;
  listRef?: Ref<MessageListHandle>;
  /** Recycled rows re-render when this changes. */
  extraData?: unknown;
}

type Anchor = { kind: 'end' } | { kind: 'target'; id: string } | null;

// The layout counts as settled once no row changed size for this long.
const SETTLE_MS = 300;
// Anchoring ends by this time whatever the layout does.
const MAX_ANCHOR_MS = 3000;
// Rows drawn beyond each edge of the view, in px: half the web default, so a page put above hands fewer drawn rows
// new cells in the task that places it.
const DRAW_DISTANCE_PX = 250;

export function MessageList(props: MessageListProps) {
  const { roomId, threadRootId, targetMessageId, history, renderMessage, topInset = 0, view = threadRootId ? 'thread' : 'room', repliesEnabled = false, currentUserId } = props;
  const { messages, isLoading } = history;
  // One cache per list: the list is keyed by its conversation and target.
  const [rowCache] = useState(() => new RowCache());
  const rows = useMemo(
    () =>
      buildRows(
        {
        messages,
        view,
        threadRootId,
        repliesEnabled,
        currentUserId,
        lastReadMessageId: props.initialLastReadMessageId,
        firstMessageId: props.firstMessageId,
        },
        rowCache,
      ),
    [messages, view, threadRootId, repliesEnabled, currentUserId, props.initialLastReadMessageId, props.firstMessageId, rowCache],
  );
  const targetIndex = targetMessageId ? rows.findIndex((r) => r.message.id === targetMessageId) : -1;

  // A named message that is not loaded: fetch the first page around it, once per conversation and message. The
  // list is keyed by its target, so what was fetched before is read once, at mount.
  const [fetchedBefore] = useState(() => !!targetMessageId && wasFetchedAround(roomId, threadRootId, targetMessageId));
  const [settledTarget, setSettledTarget] = useState<string | null>(null);
  // Once shown, the target is not sought again when it leaves the loaded window.
  const [targetShown, setTargetShown] = useState(false);
  if (targetIndex >= 0 && !targetShown) setTargetShown(true);
  const requested = useRef(false);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  useEffect(() => {
    if (!targetMessageId || fetchedBefore || targetShown || isLoading || targetIndex >= 0 || requested.current) return;
    requested.current = true;
    rememberFetchedAround(roomId, threadRootId, targetMessageId);
    history
      .refetchInitialDataGuarded(() => alive.current)
      .catch(() => false)
      .finally(() => {
        if (alive.current) setSettledTarget(targetMessageId);
      });
  }, [targetMessageId, fetchedBefore, targetShown, isLoading, targetIndex, roomId, threadRootId, history]);

  const awaitingTarget = !!targetMessageId && targetIndex < 0 && !fetchedBefore && !targetShown && (isLoading || settledTarget !== targetMessageId);
  if ((isLoading && messages.length === 0) || awaitingTarget) {
    return (
      <View testID="message-list-loading" style={{ flex: 1 }} {...({ dataSet: { awaitingTarget: awaitingTarget ? 'true' : 'false' } } as object)}>
        <RowSkeleton preset="room" rows={6} />
      </View>
    );
  }
  return <LoadedList {...props} rows={rows} targetIndex={targetIndex} topInset={topInset} renderMessage={renderMessage} />;
}

interface LoadedListProps extends MessageListProps {
  rows: MessageListRow[];
  targetIndex: number;
  topInset: number;
}

function LoadedList({
  threadRootId,
  history,
  rows,
  targetIndex,
  topInset,
  renderMessage,
  onAnchoringChange,
  renderOverlay,
  listRef,
  extraData,
}: LoadedListProps) {
  const list = useRef<FlashListRef<MessageListRow>>(null);
  const store = useMemo(() => createScrollStore(), []);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  const window = useWindowDimensions();
  const rowsRef = useRef(rows);
  const historyRef = useRef(history);
  useLayoutEffect(() => {
    rowsRef.current = rows;
    historyRef.current = history;
  });

  // Where the list holds itself while rows settle: the end, or the route's message.
  const anchor = useRef<Anchor>(targetIndex >= 0 ? { kind: 'target', id: rows[targetIndex].message.id } : { kind: 'end' });
  const [anchoring, setAnchoring] = useState(true);
  // What the list is handed: the history, with rows at its top edge coming and going a few per frame.
  const { shown, reveal, settle } = useEdgeReveal(rows, !anchoring);
  const revealRef = useRef(reveal);
  const shownRef = useRef(shown);
  const settleWaiters = useRef<(() => void)[]>([]);
  useLayoutEffect(() => {
    revealRef.current = reveal;
    shownRef.current = shown;
    if (!isSettled(reveal)) return;
    settleWaiters.current.splice(0).forEach((resolve) => resolve());
  }, [reveal, shown]);
  const settleNow = useCallback(
    () =>
      new Promise<void>((resolve) => {
        if (isSettled(revealRef.current)) return resolve();
        settleWaiters.current.push(resolve);
        settle();
      }),
    [settle],
  );
  const pinned = useRef(targetIndex < 0);
  const pendingSent = useRef<string | null>(null);
  const [userListeners] = useState(() => new Set<() => void>());
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const edgeScrolling = useRef(false);
  const settleTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const later = useCallback((fn: () => void, ms: number) => {
    const id = setTimeout(() => {
      timers.current.delete(id);
      fn();
    }, ms);
    timers.current.add(id);
    return id;
  }, []);
  const cancelTimers = useCallback(() => {
    timers.current.forEach(clearTimeout);
    timers.current.clear();
  }, []);
  useEffect(() => () => cancelTimers(), [cancelTimers]);

  const endAnchoring = useCallback(() => {
    anchor.current = null;
    clearTimeout(settleTimer.current);
    setAnchoring(false);
  }, []);
  useEffect(() => {
    onAnchoringChange?.(anchoring);
    store.set({ anchoring });
  }, [anchoring, onAnchoringChange, store]);
  useEffect(() => {
    const id = setTimeout(endAnchoring, MAX_ANCHOR_MS);
    return () => clearTimeout(id);
  }, [endAnchoring]);

  const scrollToEnd = useCallback((animated = false) => {
    list.current?.scrollToEnd({ animated });
  }, []);

  const holdAnchor = useCallback(() => {
    const a = anchor.current;
    if (!a) return;
    if (a.kind === 'end') scrollToEnd(false);
    else {
      const index = shownIndex(revealRef.current, rowsRef.current.findIndex((r) => r.message.id === a.id));
      if (index >= 0) void list.current?.scrollToIndex({ index, viewPosition: 0, viewOffset: -topInset, animated: false });
    }
    clearTimeout(settleTimer.current);
    settleTimer.current = setTimeout(endAnchoring, SETTLE_MS);
  }, [scrollToEnd, topInset, endAnchoring]);

  // The reader's own input on the list takes over from everything automatic.
  const onUserInput = useCallback(() => {
    cancelTimers();
    edgeScrolling.current = false;
    pendingSent.current = null;
    if (anchor.current) endAnchoring();
    store.set({ userScrolledUp: true });
    store.markUserInput();
    userListeners.forEach((l) => l());
  }, [cancelTimers, endAnchoring, store, userListeners]);

  useScrollInput(list, onUserInput);

  const { loadPage, loadingOlder, loadingNewer } = useEdgePaging(historyRef, alive);

  const onScroll = useCallback(
    (event: NativeSyntheticEvent<NativeScrollEvent>) => {
      const { contentOffset, contentSize, layoutMeasurement } = event.nativeEvent;
      const metrics = { offset: contentOffset.y, viewportHeight: layoutMeasurement.height, contentHeight: contentSize.height };
      const atEnd = isAtEnd(metrics);
      const first = Math.max(0, historyIndex(revealRef.current, list.current?.getFirstVisibleIndex?.() ?? 0));
      store.set({ ...metrics, atEnd, firstVisibleIndex: first });
      if (atEnd) {
        pinned.current = true;
        store.set({ userScrolledUp: false });
      } else if (store.userInputRecently()) pinned.current = false;
      if (anchor.current || edgeScrolling.current) return;
      // Rows still coming in above: the older page waits until they are all there.
      if (nearTop(metrics)) {
        if (revealRef.current.skip === 0) void loadPage('older');
      } else if (nearBottom(metrics)) void loadPage('newer');
    },
    [store, loadPage],
  );

  // Content that does not fill the view never scrolls: its edges are checked when anchoring ends and after pages.
  const checkEdges = useCallback(() => {
    const metrics = store.get();
    if (anchor.current || edgeScrolling.current || metrics.viewportHeight === 0) return;
    if (nearTop(metrics)) void loadPage('older');
    else if (nearBottom(metrics)) void loadPage('newer');
  }, [store, loadPage]);
  // Only while the content does not fill the view: otherwise the offset may not yet hold the rows a page put above
  // or the scroll that ended anchoring, and the next scroll decides.
  const fetchingPage = history.isFetchingPreviousPage || history.isFetchingNextPage;
  useEffect(() => {
    const { contentHeight, viewportHeight } = store.get();
    if (!anchoring && !fetchingPage && contentHeight <= viewportHeight) checkEdges();
  }, [anchoring, fetchingPage, checkEdges, store]);
  // Once the rows put above are all in, the reader may already be at the top again.
  const revealing = reveal.skip > 0;
  useEffect(() => {
    if (revealing || typeof requestAnimationFrame === 'undefined') return;
    const frame = requestAnimationFrame(checkEdges);
    return () => cancelAnimationFrame(frame);
  }, [revealing, checkEdges]);

  const onContentSizeChange = useCallback(
    (_w: number, height: number) => {
      store.set({ contentHeight: height });
      if (anchor.current) holdAnchor();
      else if (pinned.current && !edgeScrolling.current) scrollToEnd(false);
    },
    [store, holdAnchor, scrollToEnd],
  );

  // A sent message's end comes into view once it is listed.
  useEffect(() => {
    const sent = pendingSent.current;
    if (!sent) return;
    const index = shownIndex(reveal, rows.findIndex((r) => r.message.originalMessageId === sent || r.message.id === sent));
    if (index < 0) return;
    pendingSent.current = null;
    pinned.current = true;
    void list.current?.scrollToIndex({ index, viewPosition: 1, animated: true });
  }, [rows, reveal]);

  const scrollToIndex = useCallback(
    async (index: number, options: { animated?: boolean; viewOffset?: number } = {}) => {
      pinned.current = false;
      // A row not yet put above: everything comes in first.
      if (shownIndex(revealRef.current, index) < 0) await settleNow();
      // The list's own offset moves the row up by that much; ours keeps space above it.
      await list.current?.scrollToIndex({
        index: shownIndex(revealRef.current, index),
        viewPosition: 0,
        viewOffset: -(options.viewOffset ?? topInset),
        animated: options.animated ?? true,
      });
    },
    [topInset, settleNow],
  );

  // To the newest message. When the loaded window does not reach it, the newest page takes the window's place and
  // the list holds its end as when it opened there.
  const toNewest = useCallback(async () => {
    edgeScrolling.current = true;
    cancelTimers();
    store.clearUserInput();
    pinned.current = true;
    if (historyRef.current.hasNextPage) {
      const shown = await historyRef.current.showNewest(() => alive.current && edgeScrolling.current).catch(() => false);
      if (!shown || !edgeScrolling.current) {
        edgeScrolling.current = false;
        return;
      }
      anchor.current = { kind: 'end' };
      setAnchoring(true);
      holdAnchor();
    }
    scrollToEnd(true);
    later(() => {
      edgeScrolling.current = false;
      if (pinned.current) scrollToEnd(false);
    }, EDGE_SCROLL_DONE_MS);
  }, [cancelTimers, holdAnchor, scrollToEnd, later, store]);

  const toTop = useCallback(() => {
    edgeScrolling.current = true;
    pinned.current = false;
    cancelTimers();
    store.clearUserInput();
    list.current?.scrollToOffset({ offset: 0, animated: true });
    later(() => list.current?.scrollToOffset({ offset: 0, animated: false }), SNAP_TO_TOP_MS);
    later(() => {
      edgeScrolling.current = false;
    }, EDGE_SCROLL_DONE_MS);
  }, [cancelTimers, later, store]);

  useImperativeHandle(
    listRef,
    () => ({
      pinToEnd(originalMessageId) {
        pinned.current = true;
        pendingSent.current = originalMessageId ?? null;
        store.clearUserInput();
        store.set({ userScrolledUp: false });
        // A window far back does not hold the sent message's place: the newest page comes first.
        if (historyRef.current.hasNextPage) void toNewest();
        else scrollToEnd(false);
      },
      scrollToEnd,
      scrollToIndex,
    }),
    [scrollToEnd, scrollToIndex, store, toNewest],
  );

  const overlayState = useMemo<MessageListOverlayState>(
    () => ({
      store,
      rows,
      topInset,
      rowTop: (index) => {
        const at = shownIndex(revealRef.current, index);
        const layout = at >= 0 && at < shownRef.current.length ? list.current?.getLayout(at) : undefined;
        return layout ? layout.y + (list.current?.getFirstItemOffset() ?? 0) : undefined;
      },
      scrollToIndex,
      loadPrevious: () => loadPage('older'),
      hasPreviousPage: history.hasPreviousPage,
      onUserInput(listener) {
        userListeners.add(listener);
        return () => userListeners.delete(listener);
      },
    }),
    [store, rows, topInset, scrollToIndex, loadPage, history.hasPreviousPage, userListeners],
  );

  const renderItem = useCallback(({ item }: { item: MessageListRow }) => <RowFrame row={item} renderMessage={renderMessage} />, [renderMessage]);

  const [rowHeights] = useState(() => new RowHeights());
  const [releaseQueue] = useState(() => createRowReleaseQueue());
  const deferRows = useMemo(() => ({ queue: anchoring ? null : releaseQueue, heights: rowHeights }), [anchoring, releaseQueue, rowHeights]);

  const initialIndex = targetIndex >= 0 ? targetIndex : Math.max(0, rows.length - 1);
  // As the list opened: the target's page may later leave the window, and the list does not start over for it.
  const [fromBottom] = useState(targetIndex < 0);
  return (
    <View style={{ flex: 1, minHeight: 0 }}>
      <DeferRowsContext.Provider value={deferRows}>
        <FlashList
          ref={list}
          testID="message-list"
          data={shown}
          extraData={extraData}
          keyExtractor={(row) => row.key}
          getItemType={(row) => row.typeKey}
          drawDistance={DRAW_DISTANCE_PX}
          renderItem={renderItem}
          initialScrollIndex={rows.length ? initialIndex : undefined}
          initialScrollIndexParams={targetIndex >= 0 ? { viewOffset: -topInset } : undefined}
          maintainVisibleContentPosition={{ startRenderingFromBottom: fromBottom }}
          onScroll={onScroll}
          scrollEventThrottle={16}
          onContentSizeChange={onContentSizeChange}
          onLayout={(e) => store.set({ viewportHeight: e.nativeEvent.layout.height })}
          contentContainerStyle={{ paddingTop: space(3), paddingBottom: space(3) }}
          ListEmptyComponent={
            <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: space(6) }}>
              <Caption>{t('chat.room.empty', 'No messages yet')}</Caption>
            </View>
          }
        />
      </DeferRowsContext.Provider>
      {loadingOlder ? <PageLoader testID="message-list-loading-older" edge="top" /> : null}
      {loadingNewer ? <PageLoader testID="message-list-loading-newer" edge="bottom" /> : null}
      <ListScrollControl store={store} kind="bottom" windowHeight={window.height} onPress={() => void toNewest()} />
      {threadRootId ? <ListScrollControl store={store} kind="top" windowHeight={window.height} onPress={toTop} /> : null}
      {renderOverlay ? <Overlay render={renderOverlay} state={overlayState} /> : null}
    </View>
  );
}

function Overlay({ render, state }: { render: (state: MessageListOverlayState) => ReactNode; state: MessageListOverlayState }) {
  return <>{render(state)}</>;
}

// Drawn over the list rather than inside it: a row coming and going at the edge would move every row's layout.
function PageLoader({ testID, edge }: { testID: string; edge: 'top' | 'bottom' }) {
  return (
    <View testID={testID} pointerEvents="none" style={{ position: 'absolute', left: 0, right: 0, [edge]: space(2), alignItems: 'center' }}>
      <Loader size="small" />
    </View>
  );
}
