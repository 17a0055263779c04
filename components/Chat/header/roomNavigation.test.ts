import { ERoomPanel } from '@/lib/routes';

import { canUseRoomScheduledTasks, roomSessionsTarget, roomTasksTarget, toggledPanel, type RoomNavigationFacts } from './roomNavigation';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'http://app.test' } }));

const BOTH = [ERoomPanel.Tasks, ERoomPanel.Sessions];
const member: RoomNavigationFacts = { roomId: 'room 1', isMember: true, isNewDmPlaceholder: false, scheduledTaskAccess: true, scheduledTasksV2: true, availablePanels: BOTH };

describe('where "Tasks" leads', () => {
  test.each<[string, Partial<RoomNavigationFacts>, ReturnType<typeof roomTasksTarget>]>([
    ['the redesign: the room panel', {}, { kind: 'panel', panel: ERoomPanel.Tasks }],
    ['without the redesign: /scheduled filtered to the room', { scheduledTasksV2: false }, { kind: 'route', href: '/scheduled?scheduledChannelId=room+1' }],
    ['the redesign without the panel: /tasks filtered to the room', { availablePanels: [] }, { kind: 'route', href: '/tasks?scheduledChannelId=room+1' }],
    ['blocked in the workspace: nothing', { scheduledTaskAccess: false }, null],
    ['membership not known yet: nothing', { isMember: undefined }, null],
    ['not a member: nothing', { isMember: false }, null],
    ['a new direct message choosing people: nothing', { isNewDmPlaceholder: true }, null],
  ])('%s', (_, patch, expected) => {
    expect(roomTasksTarget({ ...member, ...patch })).toEqual(expected);
    // "New scheduled task" is offered exactly where "Tasks" is.
    expect(canUseRoomScheduledTasks({ ...member, ...patch })).toBe(expected !== null);
  });
});

describe('where "Sessions" leads', () => {
  test.each<[string, Partial<RoomNavigationFacts>, ReturnType<typeof roomSessionsTarget>]>([
    ['the room panel', {}, { kind: 'panel', panel: ERoomPanel.Sessions }],
    ['the panel whatever the scheduled-task rules', { scheduledTaskAccess: false, scheduledTasksV2: false }, { kind: 'panel', panel: ERoomPanel.Sessions }],
    ['without the panel: the Sessions tab', { availablePanels: [ERoomPanel.Tasks] }, { kind: 'route', href: '/sessions' }],
    ['not a member: nothing', { isMember: false }, null],
    ['a new direct message choosing people: nothing', { isNewDmPlaceholder: true }, null],
  ])('%s', (_, patch, expected) => {
    expect(roomSessionsTarget({ ...member, ...patch })).toEqual(expected);
  });
});

test.each<[ERoomPanel | null, ERoomPanel, ERoomPanel | '']>([
  [null, ERoomPanel.Tasks, ERoomPanel.Tasks],
  [ERoomPanel.Memory, ERoomPanel.Tasks, ERoomPanel.Tasks],
  [ERoomPanel.Tasks, ERoomPanel.Tasks, ''],
  [ERoomPanel.Tasks, ERoomPanel.Sessions, ERoomPanel.Sessions],
])('choosing %s → %s leaves the panel %p', (open, chosen, next) => {
  expect(toggledPanel(open, chosen)).toBe(next);
});
