import { createElement, useCallback, useMemo, useState, type ReactElement } from 'react';

import { showErrorToast, showSuccessToast } from '@/components/kit/toastStore';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import type { MenuItem } from '@/components/overlays';
import { ENV } from '@/lib/config';
import { t } from '@/lib/i18n';
import { ERoomRole, ERoomType, getRoomType, normalizeRoomRole, useSetPreference } from '@/lib/rooms';
import type { ERoomPanel } from '@/lib/routes';

import { DeleteRoomDialog, LeaveOrRemoveDialog, RenameRoomDialog } from '../room-dialogs';

import {
  AVAILABLE_ROOM_PANELS,
  buildRoomActionItems,
  ROOM_NAVIGATION_GROUP_KEY,
  ROOM_RENAME_ITEM_KEY,
  type RoomActionHandlers,
  type RoomActionsRoom,
} from './roomActionItems';

export { AVAILABLE_ROOM_PANELS, ROOM_NAVIGATION_GROUP_KEY, ROOM_RENAME_ITEM_KEY, type RoomActionsRoom };

export interface UseRoomActionsOptions {
  room: RoomActionsRoom | null | undefined;
  /** Room headers show the entries that open panels and dialogs; room list rows do not. */
  showPanelActions?: boolean;
  /** Leave and delete entries; on by default. */
  showLeave?: boolean;
  hasUnread?: boolean;
  onMarkAsRead?: () => void;
  onSearchMessages?: () => void;
  onManageSharing?: () => void;
  onViewMembers?: () => void;
  onNewScheduledTask?: () => void;
  onOpenTasks?: () => void;
  onOpenSessions?: () => void;
  onOpenPanel?: (panel: ERoomPanel) => void;
  openPanel?: ERoomPanel | null;
}

export interface RoomActions {
  items: MenuItem[];
  /** The open rename, leave or delete dialog; render it next to the menu. */
  dialog: ReactElement | null;
  openRename: () => void;
}

type OpenDialog = 'rename' | 'leave' | 'delete' | null;

export function roomLink(roomId: string): string {
  return `${ENV.appUrl.replace(/\/+$/, '')}/h/${encodeURIComponent(roomId)}?tab=home`;
}

export async function copyRoomLink(roomId: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(roomLink(roomId));
    showSuccessToast(t('rooms:actions.linkCopied', 'Link copied to clipboard'));
  } catch {
    showErrorToast(t('rooms:actions.linkCopyFailed', 'Failed to copy link. Please try again.'));
  }
}

function roomTypeOf(room: RoomActionsRoom): ERoomType {
  if (room.isLive) return ERoomType.Live;
  return getRoomType(room);
}

export function useRoomActions(options: UseRoomActionsOptions): RoomActions {
  const { room, showPanelActions = true, showLeave = true, hasUnread = false, openPanel } = options;
  const { workspace } = useActiveWorkspace();
  const workspaceId = room?.workspaceId ?? workspace?.id;
  const setPreference = useSetPreference(workspaceId);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const close = useCallback(() => setDialog(null), []);

  const { onMarkAsRead, onSearchMessages, onManageSharing, onViewMembers, onNewScheduledTask, onOpenTasks, onOpenSessions, onOpenPanel } = options;
  const roomId = room?.id;
  const { mutate: moveRoom } = setPreference;

  const items = useMemo(() => {
    if (!room) return [];
    const handlers: RoomActionHandlers = {
      markAsRead: onMarkAsRead,
      newScheduledTask: onNewScheduledTask,
      openTasks: onOpenTasks,
      openSessions: onOpenSessions,
      searchMessages: onSearchMessages,
      viewMembers: onViewMembers,
      manageSharing: onManageSharing,
      openPanel: onOpenPanel,
      setSection: (section) => moveRoom({ channelId: room.id, section }),
      copyLink: () => void copyRoomLink(room.id),
      rename: () => setDialog('rename'),
      leave: () => setDialog('leave'),
      delete: () => setDialog('delete'),
    };
    return buildRoomActionItems(room, handlers, { showPanelActions, hasUnread, showLeave, availablePanels: AVAILABLE_ROOM_PANELS, openPanel });
  }, [room, onMarkAsRead, onNewScheduledTask, onOpenTasks, onOpenSessions, onSearchMessages, onViewMembers, onManageSharing, onOpenPanel, moveRoom, showPanelActions, hasUnread, showLeave, openPanel]);

  let element: ReactElement | null = null;
  if (room && roomId && dialog) {
    const roomName = room.name || room.displayName || '';
    const roomType = roomTypeOf(room);
    const role = normalizeRoomRole(room.ownershipLevel);
    const manager = role === ERoomRole.Owner || role === ERoomRole.Admin;
    const common = { roomId, roomName, roomType, workspaceId, onClose: close };
    if (dialog === 'rename') element = createElement(RenameRoomDialog, { ...common, canRename: manager });
    else if (dialog === 'delete') element = createElement(DeleteRoomDialog, { ...common, canDelete: manager });
    else element = createElement(LeaveOrRemoveDialog, common);
  }

  return { items, dialog: element, openRename: useCallback(() => setDialog('rename'), []) };
}
