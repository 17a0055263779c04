import { getSSEValue, type SSEHandlerContext, type StreamHandlers } from '@/lib/notifications-stream';
import type { RefresherOf } from '@/lib/read-state';

import {
  cancelRoomQueries,
  invalidateLandingThreads,
  invalidateLiveRooms,
  invalidateRoomDetails,
  invalidateRoomLists,
  markHiddenUnreadListsStale,
  removeLandingDms,
  shownUnreadListsMissRoom,
  updateRoomTimestampInCache,
  workspacesWithRooms,
} from './cache';

export const ROOM_STREAM_EVENTS = {
  LastMessageUpdated: { type: 'channel:last_message_updated', legacyType: 'channel_last_message_updated' },
  LayoutChanged: { type: 'channel:layout_changed', legacyType: 'channel_layout_changed' },
  LiveChanged: { type: 'channel:live_changed', legacyType: 'live_channels_changed' },
  DmsChanged: { type: 'channel:dms_changed', legacyType: 'dms_changed' },
} as const;

// ---- newest message per room, kept for the life of the page

export interface NewestMessage {
  messageId: string;
  previewRevision: number;
}

export const newestMessages = new Map<string, NewestMessage>();

/** Records the event when it is news; false for one that is older than, or the same as, what was applied. */
export function acceptNewestMessage(
  record: Map<string, NewestMessage>,
  roomId: string,
  messageId: string,
  previewRevision: number,
): boolean {
  const seen = record.get(roomId);
  if (seen && (seen.messageId > messageId || (seen.messageId === messageId && seen.previewRevision >= previewRevision))) return false;
  record.set(roomId, { messageId, previewRevision });
  return true;
}

// ---- handlers

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

// The active workspace, and the one the event names when that is another.
function concernedWorkspaces(context: SSEHandlerContext, data: unknown): string[] {
  const ids: string[] = [];
  const active = context.getActiveWorkspaceId();
  if (active) ids.push(active);
  const named = text(getSSEValue(data, 'workspace_id', 'workspaceId'));
  if (named && named !== active) ids.push(named);
  return ids;
}

/** The room lists, landing rooms and room metadata the stream keeps current. */
export function roomStreamHandlers(refresherOf: RefresherOf): StreamHandlers {
  return {
    events: [
      {
        ...ROOM_STREAM_EVENTS.LastMessageUpdated,
        handle: (data, context) => {
          const { queryClient } = context;
          const refresher = refresherOf(queryClient);
          const roomId = text(getSSEValue(data, 'channel_id', 'channelId'));
          const preview = getSSEValue(data, 'last_message_preview', 'lastMessagePreview');
          const senderId = getSSEValue(data, 'last_message_sender_id', 'lastMessageSenderId');
          const messageId = text(getSSEValue(data, 'last_message_id', 'lastMessageId'));
          const timestamp = text(getSSEValue(data, 'timestamp'));
          const revision = getSSEValue(data, 'preview_revision', 'previewRevision');
          const previewRevision = Number.isSafeInteger(revision) && (revision as number) > 0 ? (revision as number) : 0;

          const stale = !!roomId && !!messageId && !acceptNewestMessage(newestMessages, roomId, messageId, previewRevision);
          const workspaceId = context.getActiveWorkspaceId();
          if (!stale && roomId && workspaceId) {
            void updateRoomTimestampInCache(queryClient, workspaceId, roomId, { messageId, timestamp, preview, senderId });
          }
          const sender = typeof senderId === 'string' ? senderId.replace(/^user:/, '') : undefined;
          if (sender !== undefined && sender === context.getUserId()) return;
          refresher.scheduleUnreadCountReconcile();
          if (!roomId) return;
          if (shownUnreadListsMissRoom(queryClient, workspaceId, roomId)) refresher.scheduleUnreadRoomListRefresh();
          else markHiddenUnreadListsStale(queryClient);
        },
      },
      {
        ...ROOM_STREAM_EVENTS.LayoutChanged,
        handle: (data, context) => {
          const { queryClient } = context;
          for (const ws of concernedWorkspaces(context, data)) {
            invalidateLandingThreads(queryClient, ws);
            invalidateRoomLists(queryClient, ws);
            refresherOf(queryClient).scheduleRoomMetaRefresh();
          }
          const roomId = text(getSSEValue(data, 'channel_id', 'channelId'));
          if (roomId) invalidateRoomDetails(queryClient, roomId);
        },
      },
      {
        ...ROOM_STREAM_EVENTS.DmsChanged,
        handle: (data, context) => {
          for (const ws of concernedWorkspaces(context, data)) {
            removeLandingDms(context.queryClient, ws);
            invalidateRoomLists(context.queryClient, ws);
            refresherOf(context.queryClient).scheduleRoomMetaRefresh();
          }
        },
      },
      {
        ...ROOM_STREAM_EVENTS.LiveChanged,
        handle: (data, context) => {
          for (const ws of concernedWorkspaces(context, data)) {
            invalidateLiveRooms(context.queryClient, ws);
            refresherOf(context.queryClient).scheduleRoomMetaRefresh();
          }
        },
      },
    ],
    resync: (context, activeWorkspaceId) => {
      const { queryClient } = context;
      const workspaces = workspacesWithRooms(queryClient, activeWorkspaceId);
      return {
        cancelled: cancelRoomQueries(queryClient, workspaces),
        refresh: () => {
          const refresher = refresherOf(queryClient);
          for (const ws of workspaces) {
            invalidateLandingThreads(queryClient, ws);
            removeLandingDms(queryClient, ws);
            invalidateLiveRooms(queryClient, ws);
            invalidateRoomLists(queryClient, ws);
          }
          refresher.scheduleRoomMetaRefresh();
          refresher.scheduleRepliesLayoutRefresh();
        },
      };
    },
  };
}
