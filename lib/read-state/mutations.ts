import { useMutation, useQueryClient } from '@tanstack/react-query';

import {
  cancelUnreadCount,
  clearChannelFromUnreadCounts,
  restoreUnreadCountRecord,
  updateUnreadCountRecord,
  type UnreadCountRecord,
} from '@/lib/notifications';
import {
  cancelRepliesLayout,
  cancelRoomMeta,
  markChannelUnread,
  markThreadUnread,
  restoreQuerySnapshots,
  setRoomLastReadInLists,
  setRoomMetaLastRead,
  setThreadLastRead,
  updateLastReadMessageId,
  updateLastReadThreadReply,
  type QuerySnapshot,
} from '@/lib/rooms';

import { readStateCoordinator } from './coordinator';
import { READ_STATE_MUTATION_KEY } from './inFlight';
import { useUnreadVisit } from './unreadVisit';

// The read-position writes. Each runs under the read-state mutation key, so the coordinator's refreshes wait for it;
// the forward writes are optimistic and put back what they changed when the request fails.

interface RoomWriteContext {
  unreadCount?: UnreadCountRecord;
  lists: QuerySnapshot[];
  meta?: QuerySnapshot;
}

/** Writes a room's read position forward. `roomType` is the room meta's type (it picks the unread bucket). */
export function useUpdateLastReadChannelMessage(roomId: string, roomType?: string | null) {
  const queryClient = useQueryClient();
  const coordinator = readStateCoordinator(queryClient);
  return useMutation<void, Error, string, RoomWriteContext>({
    mutationKey: READ_STATE_MUTATION_KEY,
    mutationFn: (messageId) => updateLastReadMessageId(roomId, messageId),
    onMutate: async (messageId) => {
      await Promise.all([cancelUnreadCount(queryClient), cancelRoomMeta(queryClient, roomId)]);
      const unreadCount = updateUnreadCountRecord(queryClient, (record) => clearChannelFromUnreadCounts(record, roomId, roomType));
      const lists = setRoomLastReadInLists(queryClient, roomId, messageId);
      await coordinator.dropReadRoomFromUnreadLists(roomId);
      const meta = setRoomMetaLastRead(queryClient, roomId, messageId);
      return { unreadCount, lists, meta };
    },
    onSuccess: () => coordinator.dropReadRoomFromUnreadLists(roomId),
    onError: (_error, _messageId, context) => {
      restoreUnreadCountRecord(queryClient, context?.unreadCount);
      restoreQuerySnapshots(queryClient, context?.lists);
      restoreQuerySnapshots(queryClient, context?.meta ? [context.meta] : []);
      coordinator.scheduleUnreadChannelListRefresh();
    },
    onSettled: () => {
      coordinator.scheduleUnreadCountReconcile(roomId);
      coordinator.scheduleRoomMetaRefresh(roomId);
    },
  });
}

/** Writes a thread's read position forward; without a thread it does nothing. */
export function useUpdateLastReadThreadReply(roomId: string, threadRootId?: string | null) {
  const queryClient = useQueryClient();
  const coordinator = readStateCoordinator(queryClient);
  return useMutation<void, Error, string, { layout?: QuerySnapshot }>({
    mutationKey: READ_STATE_MUTATION_KEY,
    mutationFn: async (messageId) => {
      if (threadRootId) await updateLastReadThreadReply(roomId, threadRootId, messageId);
    },
    onMutate: async (messageId) => {
      if (!threadRootId) return {};
      await cancelRepliesLayout(queryClient);
      return { layout: setThreadLastRead(queryClient, threadRootId, messageId) };
    },
    onError: (_error, _messageId, context) => restoreQuerySnapshots(queryClient, context?.layout ? [context.layout] : []),
    onSettled: () => {
      if (!threadRootId) return;
      coordinator.scheduleUnreadCountReconcile(roomId);
      coordinator.scheduleNotificationListRefresh();
      coordinator.scheduleRepliesLayoutRefresh();
    },
  });
}

export const RESTORE_IN_PROGRESS_ROOM = 'a restore is already in progress for this room';
export const RESTORE_IN_PROGRESS_THREAD = 'a restore is already in progress for this thread';
export const MARK_CHANNEL_UNREAD_OUTSIDE_LIST = 'markChannelUnread called outside a message list';
export const MARK_THREAD_UNREAD_OUTSIDE_LIST = 'markThreadUnread called outside a reply thread';

/** Moves the room's read position back to just before a message; only inside a message list's visit. */
export function useMarkChannelUnread(roomId: string) {
  const queryClient = useQueryClient();
  const coordinator = readStateCoordinator(queryClient);
  const visit = useUnreadVisit();
  return useMutation<string | null, Error, string>({
    mutationKey: READ_STATE_MUTATION_KEY,
    mutationFn: async (messageId) => {
      if (!visit) throw new Error(MARK_CHANNEL_UNREAD_OUTSIDE_LIST);
      if (!visit.beginRestore()) throw new Error(RESTORE_IN_PROGRESS_ROOM);
      try {
        await cancelRoomMeta(queryClient, roomId);
        const reply = await markChannelUnread(roomId, messageId);
        return reply.lastReadMessageId ?? null;
      } catch (error) {
        visit.abandonRestore();
        coordinator.scheduleRoomMetaRefresh(roomId);
        throw error;
      }
    },
    onSuccess: (lastRead) => {
      setRoomMetaLastRead(queryClient, roomId, lastRead);
      visit?.commitRestore(lastRead);
      coordinator.scheduleUnreadChannelListRefresh();
    },
    onSettled: () => coordinator.scheduleUnreadCountReconcile(roomId),
  });
}

/** Moves a thread's read position back to just before a message; only inside the thread's message list. */
export function useMarkThreadUnread(roomId: string, threadRootId?: string | null) {
  const queryClient = useQueryClient();
  const coordinator = readStateCoordinator(queryClient);
  const visit = useUnreadVisit();
  return useMutation<string | null, Error, string>({
    mutationKey: READ_STATE_MUTATION_KEY,
    mutationFn: async (messageId) => {
      if (!visit || !threadRootId || visit.threadRootId !== threadRootId) throw new Error(MARK_THREAD_UNREAD_OUTSIDE_LIST);
      if (!visit.beginRestore()) throw new Error(RESTORE_IN_PROGRESS_THREAD);
      try {
        await cancelRepliesLayout(queryClient);
        const reply = await markThreadUnread(roomId, threadRootId, messageId);
        return reply.lastReadMessageId ?? null;
      } catch (error) {
        visit.abandonRestore();
        throw error;
      }
    },
    onSuccess: (lastRead) => {
      if (threadRootId) setThreadLastRead(queryClient, threadRootId, lastRead);
      visit?.commitRestore(lastRead);
      coordinator.scheduleUnreadChannelListRefresh();
    },
    onSettled: () => {
      coordinator.scheduleUnreadCountReconcile(roomId);
      coordinator.scheduleRepliesLayoutRefresh();
    },
  });
}
