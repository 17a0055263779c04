import type { IconName } from '@/components/kit/icons';
import type { MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { ERoomRole, ESectionSystemKey, normalizeRoomRole } from '@/lib/rooms';
import { ERoomPanel } from '@/lib/routes';

// The room actions as data: which entries a room gets, from what is known about it and what the caller offers.
// Kept apart from the hook so that the conditions are tested without rendering.

export const ROOM_NAVIGATION_GROUP_KEY = 'room-navigation';
export const ROOM_RENAME_ITEM_KEY = 'room-rename';

// The side panels that exist in this client. Entries that open a panel not listed here are left out.
export const AVAILABLE_ROOM_PANELS: readonly ERoomPanel[] = [
  ERoomPanel.Settings,
  ERoomPanel.Memory,
  ERoomPanel.Tasks,
  ERoomPanel.Sessions,
  // Opened only by "Expand" on a code block; no menu entry.
  ERoomPanel.CodePreview,
];

export interface RoomActionsRoom {
  id: string;
  name?: string;
  displayName?: string;
  isDm?: boolean;
  isThread?: boolean;
  isLive?: boolean;
  isMember?: boolean;
  isStarred?: boolean;
  isArchivedByUser?: boolean;
  systemKey?: string;
  originalSystemKey?: string;
  ownershipLevel?: unknown;
  memberCount?: number;
  workspaceId?: string;
}

export interface RoomActionHandlers {
  markAsRead?: () => void;
  newScheduledTask?: () => void;
  openTasks?: () => void;
  openWebhooks?: () => void;
  openSessions?: () => void;
  searchMessages?: () => void;
  viewMembers?: () => void;
  manageSharing?: () => void;
  openPanel?: (panel: ERoomPanel) => void;
  setSection: (section: ESectionSystemKey | 'none') => void;
  copyLink: () => void;
  rename: () => void;
  leave: () => void;
  delete: () => void;
}

export interface RoomActionContext {
  showPanelActions: boolean;
  hasUnread: boolean;
  /** Leave and delete are left out where the caller does not want them. */
  showLeave: boolean;
  availablePanels: readonly ERoomPanel[];
  /** The open panel, so that files and webhooks toggle. */
  openPanel?: ERoomPanel | null;
}

export function isPrivateThread(room: Pick<RoomActionsRoom, 'systemKey' | 'originalSystemKey'>): boolean {
  return room.systemKey === ESectionSystemKey.PrivateThreads || room.originalSystemKey === ESectionSystemKey.PrivateThreads;
}

export function isGroupDm(room: Pick<RoomActionsRoom, 'isDm' | 'memberCount'>): boolean {
  return !!room.isDm && (room.memberCount ?? 0) > 2;
}

function roomSection(room: RoomActionsRoom): 'starred' | 'archives' | 'none' {
  if (room.systemKey === ESectionSystemKey.Archives || room.isArchivedByUser) return 'archives';
  if (room.systemKey === ESectionSystemKey.Starred || room.isStarred) return 'starred';
  return 'none';
}

function entry(key: string, label: string, icon: IconName, onSelect: () => void, intent?: 'error'): MenuItem {
  return { kind: 'default', key, label, icon, onSelect, ...(intent ? { intent } : {}) };
}

function sectionEntries(room: RoomActionsRoom, h: RoomActionHandlers): MenuItem[] {
  const section = roomSection(room);
  if (section === 'starred') return [entry('room-unpin', t('rooms:actions.unpin', 'Un-pin'), 'star-filled', () => h.setSection('none'))];
  if (section === 'archives') return [entry('room-unarchive', t('rooms:actions.unarchive', 'Unarchive'), 'archive', () => h.setSection('none'))];
  return [
    entry('room-pin', t('rooms:actions.pin', 'Pin'), 'star', () => h.setSection(ESectionSystemKey.Starred)),
    entry('room-archive', t('rooms:actions.archive', 'Archive'), 'archive', () => h.setSection(ESectionSystemKey.Archives)),
  ];
}

function panelEntry(ctx: RoomActionContext, h: RoomActionHandlers, panel: ERoomPanel, key: string, label: string, icon: IconName): MenuItem[] {
  if (!ctx.availablePanels.includes(panel) || !h.openPanel) return [];
  return [entry(key, label, icon, () => h.openPanel!(panel))];
}

export function buildRoomActionItems(room: RoomActionsRoom | null | undefined, h: RoomActionHandlers, ctx: RoomActionContext): MenuItem[] {
  if (!room || room.isMember === false) return [];
  const items: MenuItem[] = [];
  const panels = ctx.showPanelActions;

  if (ctx.hasUnread && h.markAsRead) items.push(entry('room-mark-read', t('rooms:actions.markAsRead', 'Mark as read'), 'message-check', h.markAsRead));
  if (panels && h.newScheduledTask) items.push(entry('room-new-scheduled-task', t('rooms:actions.newScheduledTask', 'New scheduled task'), 'clock', h.newScheduledTask));

  if (panels) {
    const navigation: MenuItem[] = [];
    if (h.openTasks) navigation.push(entry('room-tasks', t('rooms:actions.tasks', 'Tasks'), 'checkbox-list', h.openTasks));
    if (h.openWebhooks && ctx.availablePanels.includes(ERoomPanel.Webhook)) navigation.push(entry('room-webhooks', t('rooms:actions.webhooks', 'Webhooks'), 'integration-filled', h.openWebhooks));
    if (h.openSessions) navigation.push(entry('room-sessions', t('rooms:actions.sessions', 'Sessions'), 'work-session', h.openSessions));
    if (navigation.length) items.push({ kind: 'group', key: ROOM_NAVIGATION_GROUP_KEY, items: navigation });
  }

  const copyLink = entry('room-copy-link', t('rooms:actions.copyLink', 'Copy link'), 'link', h.copyLink);
  // A direct message's row in the list calls it plainly "Settings".
  const settingsLabel = room.isDm && !panels ? t('rooms:actions.settings', 'Settings') : t('rooms:actions.manageSettings', 'Manage settings');
  const settings = panelEntry(ctx, h, ERoomPanel.Settings, 'room-settings', settingsLabel, 'settings-filled');
  const search = h.searchMessages ? [entry('room-search', t('rooms:actions.searchMessages', 'Search messages'), 'search', h.searchMessages)] : [];
  const files = panels ? panelEntry(ctx, h, ERoomPanel.Files, 'room-files', t('rooms:actions.manageFiles', 'Manage files'), 'folder-filled') : [];
  const context = panels ? panelEntry(ctx, h, ERoomPanel.Memory, 'room-context', t('rooms:actions.roomContext', 'Room context'), 'book-closed') : [];

  if (room.isDm) {
    items.push(...sectionEntries(room, h), copyLink);
    if (isGroupDm(room) && h.viewMembers) items.push(entry('room-view-members', t('rooms:actions.viewMembers', 'View members'), 'group-filled', h.viewMembers));
    items.push(...settings, ...search, ...files, ...context);
    return items;
  }

  const privateThread = !!room.isThread && isPrivateThread(room);
  const role = normalizeRoomRole(room.ownershipLevel);
  const manager = role === ERoomRole.Owner || role === ERoomRole.Admin;
  const typeLabel = room.isThread ? t('rooms:typeLabel.thread', 'thread') : t('rooms:typeLabel.channel', 'channel');

  items.push(entry(ROOM_RENAME_ITEM_KEY, t('rooms:actions.rename', 'Rename'), 'edit-2', h.rename), ...sectionEntries(room, h), copyLink);
  items.push(...settings, ...search, ...files, ...context);
  if (panels && h.manageSharing) items.push(entry('room-manage-sharing', t('rooms:actions.manageSharing', 'Manage sharing'), 'user-add', h.manageSharing));
  if (panels && privateThread) items.push(...panelEntry(ctx, h, ERoomPanel.Connectors, 'room-connectors', t('rooms:actions.manageConnectors', 'Manage connectors'), 'integration-filled'));
  if (ctx.showLeave && !privateThread) {
    items.push(entry('room-leave', t('rooms:actions.leave', 'Leave {{roomTypeLabel}}', { roomTypeLabel: typeLabel }), 'log-out', h.leave, 'error'));
  }
  if (ctx.showLeave && manager) {
    items.push(entry('room-delete', t('rooms:actions.delete', 'Delete {{roomTypeLabel}}', { roomTypeLabel: typeLabel }), 'delete', h.delete, 'error'));
  }
  return items;
}
