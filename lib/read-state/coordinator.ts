import { QueryClient } from '@tanstack/react-query';
import debounce from 'lodash/debounce';

import {
  getUnreadCountRecord,
  refetchActiveNotificationLists,
  refetchUnreadCount,
  roomHasUnreadMentions,
  roomHasUnreadMessages,
  type UnreadCountRecord,
} from '@/lib/notifications';
import { queryClient as appQueryClient } from '@/lib/query';
import {
  invalidateRepliesLayout,
  invalidateRoomMeta,
  invalidateUnreadLists,
  isFetching,
  isPageContinuationFetch,
  isRoomMetaKey,
  isUnreadListKey,
  keepRoomsInUnreadLists,
  removeRoomFromUnreadLists,
  unreadListHoldsRoom,
  unreadListQueries,
} from '@/lib/rooms';

import { readStateWriteInFlight } from './inFlight';
import type { ReadStateRefresher, UnreadDropRule } from './refresher';

// One coordinator per query cache keeps read state consistent: every refresh that read-state news asks for is
// debounced (with a maximum wait) and, when its timer fires while a read-state write still runs, waits another round,
// so a refetch never brings back what an optimistic write has just changed.

export const UNREAD_COUNT_RECONCILE_DEBOUNCE_MS = 600;
export const UNREAD_COUNT_RECONCILE_MAX_WAIT_MS = 2000;
export const UNREAD_LIST_REFRESH_DEBOUNCE_MS = 200;
export const UNREAD_LIST_REFRESH_MAX_WAIT_MS = 3000;
export const NOTIFICATION_LIST_REFRESH_DEBOUNCE_MS = 300;
export const REPLIES_LAYOUT_REFRESH_DEBOUNCE_MS = 300;
export const ROOM_META_REFRESH_DEBOUNCE_MS = 300;
export const REFRESH_MAX_WAIT_MS = 1500;

export const isUnreadChannelList = isUnreadListKey;
export { isRoomMetaKey };

export function notificationReadStateScope(notificationId: string): string {
  return `notification-read-state-${notificationId}`;
}

export interface ReadStateCoordinator extends ReadStateRefresher {
  /** Without a room, the cached counts are not trusted until a refetch started after this request completes. */
  scheduleUnreadCountReconcile(roomId?: string): void;
  scheduleUnreadChannelListRefresh(): void;
  scheduleAllRoomMetaRefresh(): void;
  unreadCountsReconcilePending(): boolean;
  /** A room the user has read leaves the unread lists, unless it still has unread mentions. */
  dropReadRoomFromUnreadLists(roomId: string): Promise<void>;
  /** The same, and a room that still has unread messages stays too. */
  dropClearedRoomFromUnreadLists(roomId: string): Promise<void>;
  /** Unread lists fetched before `fetchedBefore` keep only the rooms the record shows unread. */
  pruneReadRoomsFromUnreadLists(record: UnreadCountRecord, fetchedBefore: number): void;
  /** Runs every scheduled refresh now (leaving the app, tests). */
  flush(): void;
  /** Drops every scheduled refresh. */
  cancel(): void;
}

export function createReadStateCoordinator(queryClient: QueryClient): ReadStateCoordinator {
  const debounced: ReturnType<typeof debounce>[] = [];
  // A refresh that waits while any read-state write runs, re-arming itself each time its timer fires.
  const refresh = (wait: number, maxWait: number, action: () => unknown) => {
    const run = debounce(
      () => {
        if (readStateWriteInFlight(queryClient)) {
          run();
          return;
        }
        const result = action();
        if (result instanceof Promise) result.catch(() => undefined);
      },
      wait,
      { maxWait },
    );
    debounced.push(run);
    return run;
  };

  // Unread count reconcile and its pending mark.
  let reconcileRequests = 0;
  let reconcilePending = false;
  const reconcile = refresh(UNREAD_COUNT_RECONCILE_DEBOUNCE_MS, UNREAD_COUNT_RECONCILE_MAX_WAIT_MS, async () => {
    const startedAt = reconcileRequests;
    try {
      await refetchUnreadCount(queryClient);
    } finally {
      if (reconcileRequests === startedAt) reconcilePending = false;
    }
  });

  // Unread room lists: a list being fetched is waited for (never fetched twice at once), then looked at again.
  let waitingForBusyLists = false;
  const unreadLists: ReturnType<typeof debounce> = refresh(UNREAD_LIST_REFRESH_DEBOUNCE_MS, UNREAD_LIST_REFRESH_MAX_WAIT_MS, async () => {
    const busy = unreadListQueries(queryClient).filter(isFetching);
    if (busy.length === 0) {
      invalidateUnreadLists(queryClient);
      return;
    }
    if (waitingForBusyLists) return;
    waitingForBusyLists = true;
    try {
      await Promise.all(
        busy.map((query) => queryClient.refetchQueries({ queryKey: query.queryKey, exact: true }, { cancelRefetch: false }).catch(() => undefined)),
      );
    } finally {
      waitingForBusyLists = false;
      unreadLists();
    }
  });

  const notificationLists = refresh(NOTIFICATION_LIST_REFRESH_DEBOUNCE_MS, REFRESH_MAX_WAIT_MS, () => refetchActiveNotificationLists(queryClient));
  const repliesLayout = refresh(REPLIES_LAYOUT_REFRESH_DEBOUNCE_MS, REFRESH_MAX_WAIT_MS, () => invalidateRepliesLayout(queryClient));

  const metaRooms = new Set<string>();
  let allMeta = false;
  const roomMeta = refresh(ROOM_META_REFRESH_DEBOUNCE_MS, REFRESH_MAX_WAIT_MS, () => {
    const rooms = [...metaRooms];
    const all = allMeta;
    metaRooms.clear();
    allMeta = false;
    if (all) invalidateRoomMeta(queryClient);
    else for (const roomId of rooms) invalidateRoomMeta(queryClient, roomId);
  });

  const trustworthy = (record: UnreadCountRecord | undefined): record is UnreadCountRecord =>
    !!record && !reconcilePending && record.msgCountsComplete !== false;

  const drop = async (roomId: string, keepUnreadMessages: boolean): Promise<void> => {
    const lists = unreadListQueries(queryClient);
    if (!lists.some((query) => unreadListHoldsRoom(query, roomId)) && !lists.some(isFetching)) return;
    // A whole-list fetch started before the read may bring the room back: it is stopped and asked for again later.
    const whole = lists.filter((query) => isFetching(query) && !isPageContinuationFetch(query));
    if (whole.length > 0) {
      await Promise.all(whole.map((query) => queryClient.cancelQueries({ queryKey: query.queryKey, exact: true })));
      coordinator.scheduleUnreadChannelListRefresh();
    }
    const record = getUnreadCountRecord(queryClient);
    if (!trustworthy(record)) {
      coordinator.scheduleUnreadChannelListRefresh();
      return;
    }
    if (roomHasUnreadMentions(record, roomId) || (keepUnreadMessages && roomHasUnreadMessages(record, roomId))) return;
    const continuing = unreadListQueries(queryClient).filter(isPageContinuationFetch);
    removeRoomFromUnreadLists(queryClient, roomId);
    if (continuing.length === 0) return;
    await Promise.all(continuing.map((query) => queryClient.refetchQueries({ queryKey: query.queryKey, exact: true }).catch(() => undefined)));
    removeRoomFromUnreadLists(queryClient, roomId);
  };

  const coordinator: ReadStateCoordinator = {
    scheduleUnreadCountReconcile: (roomId?: string) => {
      if (!roomId) {
        reconcileRequests += 1;
        reconcilePending = true;
      }
      reconcile();
    },
    scheduleUnreadChannelListRefresh: () => unreadLists(),
    scheduleUnreadRoomListRefresh: () => unreadLists(),
    scheduleNotificationListRefresh: () => notificationLists(),
    scheduleNotificationsRefresh: () => {
      notificationLists();
      coordinator.scheduleUnreadCountReconcile();
    },
    scheduleRepliesLayoutRefresh: () => repliesLayout(),
    scheduleRoomMetaRefresh: (roomId?: string) => {
      if (roomId) metaRooms.add(roomId);
      else allMeta = true;
      roomMeta();
    },
    scheduleAllRoomMetaRefresh: () => coordinator.scheduleRoomMetaRefresh(),
    unreadCountsReconcilePending: () => reconcilePending,
    dropReadRoomFromUnreadLists: (roomId) => drop(roomId, false),
    dropClearedRoomFromUnreadLists: (roomId) => drop(roomId, true),
    dropRoomFromUnreadLists: (roomId: string, rule: UnreadDropRule) => drop(roomId, rule === 'mentions_or_messages'),
    pruneReadRoomsFromUnreadLists: (record, fetchedBefore) => {
      if (readStateWriteInFlight(queryClient) || reconcilePending || record.msgCountsComplete === false) return;
      keepRoomsInUnreadLists(queryClient, (roomId) => roomHasUnreadMessages(record, roomId) || roomHasUnreadMentions(record, roomId), fetchedBefore);
    },
    flush: () => debounced.forEach((run) => run.flush()),
    cancel: () => debounced.forEach((run) => run.cancel()),
  };
  return coordinator;
}

const coordinators = new WeakMap<QueryClient, ReadStateCoordinator>();

/** The coordinator of a query cache, made on first use. */
export function readStateCoordinator(queryClient: QueryClient): ReadStateCoordinator {
  let coordinator = coordinators.get(queryClient);
  if (!coordinator) {
    coordinator = createReadStateCoordinator(queryClient);
    coordinators.set(queryClient, coordinator);
  }
  return coordinator;
}

// The coordinator's operations as free functions: of a given query cache, or of the app's one.
type Args<T extends unknown[]> = [QueryClient, ...T] | T;

function split<T extends unknown[]>(args: Args<T>): [QueryClient, T] {
  return args[0] instanceof QueryClient ? [args[0], args.slice(1) as T] : [appQueryClient, args as T];
}

const on =
  <T extends unknown[], R>(run: (coordinator: ReadStateCoordinator, ...rest: T) => R) =>
  (...args: Args<T>): R => {
    const [client, rest] = split<T>(args);
    return run(readStateCoordinator(client), ...rest);
  };

export const scheduleUnreadCountReconcile = on((c, roomId?: string) => c.scheduleUnreadCountReconcile(roomId));
export const scheduleUnreadChannelListRefresh = on((c) => c.scheduleUnreadChannelListRefresh());
export const scheduleNotificationListRefresh = on((c) => c.scheduleNotificationListRefresh());
export const scheduleNotificationsRefresh = on((c) => c.scheduleNotificationsRefresh());
export const scheduleRepliesLayoutRefresh = on((c) => c.scheduleRepliesLayoutRefresh());
export const scheduleRoomMetaRefresh = on((c, roomId: string) => c.scheduleRoomMetaRefresh(roomId));
export const scheduleAllRoomMetaRefresh = on((c) => c.scheduleAllRoomMetaRefresh());
export const unreadCountsReconcilePending = on((c) => c.unreadCountsReconcilePending());
export const dropReadRoomFromUnreadLists = on((c, roomId: string) => c.dropReadRoomFromUnreadLists(roomId));
export const dropClearedRoomFromUnreadLists = on((c, roomId: string) => c.dropClearedRoomFromUnreadLists(roomId));
export const pruneReadRoomsFromUnreadLists = on((c, record: UnreadCountRecord, fetchedBefore: number) => c.pruneReadRoomsFromUnreadLists(record, fetchedBefore));
