import type { MenuItem } from '@/components/overlays';
import { ERoomPanel } from '@/lib/routes';

import { buildRoomActionItems, ROOM_NAVIGATION_GROUP_KEY, ROOM_RENAME_ITEM_KEY, type RoomActionHandlers, type RoomActionsRoom } from './roomActionItems';

function handlers(overrides: Partial<RoomActionHandlers> = {}): RoomActionHandlers {
  const noop = () => undefined;
  return { setSection: jest.fn(), copyLink: noop, rename: noop, leave: noop, delete: noop, ...overrides };
}

const ctx = { showPanelActions: true, hasUnread: false, showLeave: true, availablePanels: [] as ERoomPanel[] };

function keys(items: MenuItem[]): string[] {
  return items.flatMap((item) => (item.kind === 'group' ? [`${item.key}:`, ...keys(item.items)] : [item.key]));
}

const channel: RoomActionsRoom = { id: 'c1', name: 'general', ownershipLevel: 'MEMBER' };

describe('room actions', () => {
  test.each<[string, RoomActionsRoom, string[]]>([
    ['a channel member', channel, [ROOM_RENAME_ITEM_KEY, 'room-pin', 'room-archive', 'room-copy-link', 'room-leave']],
    ['a channel owner', { ...channel, ownershipLevel: 'OWNER' }, [ROOM_RENAME_ITEM_KEY, 'room-pin', 'room-archive', 'room-copy-link', 'room-leave', 'room-delete']],
    ['a channel admin, pinned', { ...channel, ownershipLevel: 'ADMIN', isStarred: true }, [ROOM_RENAME_ITEM_KEY, 'room-unpin', 'room-copy-link', 'room-leave', 'room-delete']],
    ['an archived thread', { id: 't', isThread: true, systemKey: 'archives' }, [ROOM_RENAME_ITEM_KEY, 'room-unarchive', 'room-copy-link', 'room-leave']],
    ['a private thread owner: no leave', { id: 't', isThread: true, originalSystemKey: 'private_threads', ownershipLevel: 'OWNER' }, [ROOM_RENAME_ITEM_KEY, 'room-pin', 'room-archive', 'room-copy-link', 'room-delete']],
    ['a direct message', { id: 'd', isDm: true, memberCount: 2 }, ['room-pin', 'room-archive', 'room-copy-link']],
  ])('%s', (_, room, expected) => {
    expect(keys(buildRoomActionItems(room, handlers(), ctx))).toEqual(expected);
  });

  test('nothing for an unknown room or one the user is not a member of', () => {
    expect(buildRoomActionItems(null, handlers(), ctx)).toEqual([]);
    expect(buildRoomActionItems({ ...channel, isMember: false }, handlers(), ctx)).toEqual([]);
  });

  test('offered entries come in order, and panel entries only where panel actions are shown', () => {
    const offered = handlers({
      markAsRead: jest.fn(),
      newScheduledTask: jest.fn(),
      openTasks: jest.fn(),
      openSessions: jest.fn(),
      searchMessages: jest.fn(),
      manageSharing: jest.fn(),
    });
    const withUnread = { ...ctx, hasUnread: true };
    expect(keys(buildRoomActionItems(channel, offered, withUnread))).toEqual([
      'room-mark-read',
      'room-new-scheduled-task',
      `${ROOM_NAVIGATION_GROUP_KEY}:`,
      'room-tasks',
      'room-sessions',
      ROOM_RENAME_ITEM_KEY,
      'room-pin',
      'room-archive',
      'room-copy-link',
      'room-search',
      'room-manage-sharing',
      'room-leave',
    ]);
    expect(keys(buildRoomActionItems(channel, offered, { ...withUnread, showPanelActions: false }))).toEqual([
      'room-mark-read',
      ROOM_RENAME_ITEM_KEY,
      'room-pin',
      'room-archive',
      'room-copy-link',
      'room-search',
      'room-leave',
    ]);
  });

  test('a group direct message offers its members; panels appear once they exist', () => {
    const openPanel = jest.fn();
    const items = buildRoomActionItems({ id: 'g', isDm: true, memberCount: 4 }, handlers({ viewMembers: jest.fn(), openPanel }), {
      ...ctx,
      availablePanels: [ERoomPanel.Settings, ERoomPanel.Files],
    });
    expect(keys(items)).toEqual(['room-pin', 'room-archive', 'room-copy-link', 'room-view-members', 'room-settings', 'room-files']);
    const files = items.find((item) => item.key === 'room-files');
    if (files?.kind === 'default') files.onSelect?.();
    expect(openPanel).toHaveBeenCalledWith(ERoomPanel.Files);
  });

  test.each([
    ['a direct message row', { id: 'd', isDm: true }, false, 'Settings'],
    ['a direct message header', { id: 'd', isDm: true }, true, 'Manage settings'],
    ['a channel row', channel, false, 'Manage settings'],
  ])('%s: the settings entry and its label', (_, room, showPanelActions, label) => {
    const openPanel = jest.fn();
    const items = buildRoomActionItems(room as RoomActionsRoom, handlers({ openPanel }), { ...ctx, showPanelActions, availablePanels: [ERoomPanel.Settings] });
    const settings = items.find((item) => item.key === 'room-settings');
    expect(settings?.kind === 'default' && settings.label).toBe(label);
    if (settings?.kind === 'default') settings.onSelect?.();
    expect(openPanel).toHaveBeenCalledWith(ERoomPanel.Settings);
  });

  test('pin, un-pin and archive move the room between sections; leave and delete read as destructive', () => {
    const setSection = jest.fn();
    const select = (room: RoomActionsRoom, key: string) => {
      const item = buildRoomActionItems(room, handlers({ setSection }), ctx).find((i) => i.key === key);
      if (item?.kind === 'default') item.onSelect?.();
      return item;
    };
    select(channel, 'room-pin');
    select(channel, 'room-archive');
    select({ ...channel, isStarred: true }, 'room-unpin');
    expect(setSection.mock.calls).toEqual([['starred'], ['archives'], ['none']]);
    const owner = buildRoomActionItems({ ...channel, ownershipLevel: 'OWNER' }, handlers(), ctx);
    expect(owner.filter((i) => i.kind === 'default' && i.intent === 'error').map((i) => i.key)).toEqual(['room-leave', 'room-delete']);
  });
});
