import { ENV } from '@/lib/config';
import type { ScheduledTask } from '@/lib/scheduled-tasks';

import { destinationFromLink } from './editor/destinationLink';
import { DEFAULT_TASK_LIST_FILTERS, countText, filtersShowing } from './list/listFilters';
import { roomScheduledTasksHref, scheduledRedirect, scheduledTaskHref } from './routeParams';
import { customRangeProblem, runsRequestFilter, DEFAULT_RUN_FILTERS } from './runs/runRange';
import { instantOfWallTime } from './zonedTime';

describe('the redirect between /tasks and /scheduled', () => {
  const all = { scheduledChannelId: 'c 1', scheduledTaskId: 't1', scheduledWorkspaceId: 'w1', scheduledTaskTab: 'runs', scheduledRunAt: '2026-03-01T10:00:00.000Z', other: 'x' };
  it.each([
    ['/tasks', true, null],
    ['/scheduled', false, null],
    ['/scheduled', true, '/tasks?scheduledChannelId=c+1&scheduledTaskId=t1&scheduledWorkspaceId=w1&scheduledTaskTab=runs&scheduledRunAt=2026-03-01T10%3A00%3A00.000Z'],
    ['/tasks', false, '/scheduled?scheduledChannelId=c+1&scheduledTaskId=t1&scheduledWorkspaceId=w1&scheduledTaskTab=runs&scheduledRunAt=2026-03-01T10%3A00%3A00.000Z'],
  ])('%s with the flag %s goes to %s, keeping only the screen parameters', (route, v2, target) => {
    expect(scheduledRedirect(route, v2, all)).toBe(target);
  });

  it('drops a tab it does not know and empty values', () => {
    expect(scheduledRedirect('/tasks', false, { scheduledTaskTab: 'history', scheduledTaskId: '', scheduledChannelId: ['c2', 'c3'] })).toBe('/scheduled?scheduledChannelId=c2');
  });

  it('links a room and a task on the screen of the flag', () => {
    expect(roomScheduledTasksHref(false, 'c1')).toBe('/scheduled?scheduledChannelId=c1');
    expect(scheduledTaskHref(true, 'w1', 't1', { scheduledTaskTab: 'runs' })).toBe('/tasks?scheduledTaskId=t1&scheduledWorkspaceId=w1&scheduledTaskTab=runs');
  });
});

describe('run history ranges', () => {
  const now = new Date('2026-06-01T12:00:00Z');
  it.each([
    ['a start 89 days ago', '2026-03-04T12:00:00Z', null, null],
    ['a start 91 days ago', '2026-03-02T12:00:00Z', null, 'tooOld'],
    ['an end before the start', '2026-05-10T00:00:00Z', '2026-05-09T00:00:00Z', 'order'],
    ['an end equal to the start', '2026-05-10T00:00:00Z', '2026-05-10T00:00:00Z', 'order'],
    ['a start that is no date', 'invalid', null, 'start'],
  ])('%s', (_name, since, until, problem) => {
    expect(customRangeProblem(since, until, now)).toBe(problem);
  });

  it('asks for the chosen range and filters, and nothing while the custom range is wrong', () => {
    expect(runsRequestFilter({ ...DEFAULT_RUN_FILTERS, range: 'week', result: 'failed', manualOnly: true }, now)).toEqual({ result: 'failed', manual: true, since: '2026-05-25T12:00:00.000Z' });
    expect(runsRequestFilter(DEFAULT_RUN_FILTERS, now)).toEqual({});
    expect(runsRequestFilter({ ...DEFAULT_RUN_FILTERS, range: 'custom', customSince: '2026-01-01T00:00:00Z', customUntil: null }, now)).toBeNull();
  });
});

describe('after creating, the list shows the new task', () => {
  const made = {
    taskId: 'n1',
    version: 1,
    generation: 1,
    name: 'Release notes',
    label: 'Release notes',
    target: { channelId: 'c2', threadRootId: null },
    message: { text: 'Write them', delivery: 'agent_output', kind: 'task' },
    schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * 1' },
    state: 'paused',
    scheduledRuns: 0,
    canEdit: true,
    canStop: true,
  } as ScheduledTask;
  it.each([
    ['filters it already passes', { ...DEFAULT_TASK_LIST_FILTERS, channelId: 'c2', kind: 'task' as const }, { channelId: 'c2', kind: 'task', state: null }],
    ['another status', { ...DEFAULT_TASK_LIST_FILTERS, state: 'active' as const }, { state: null, channelId: null }],
    ['another room and a search', { ...DEFAULT_TASK_LIST_FILTERS, channelId: 'c1', search: 'standup' }, { channelId: null, search: '' }],
    ['the channel accounts only', { ...DEFAULT_TASK_LIST_FILTERS, scope: 'channel_account' as const }, { scope: 'all' }],
  ])('loosens %s just enough', (_name, filters, expected) => {
    expect(filtersShowing(filters, made)).toMatchObject(expected);
  });

  it('writes a capped count as "1000+"', () => {
    expect([countText(999), countText(1000), countText(undefined)]).toEqual(['999', '1000+', '']);
  });
});

describe('a pasted link as destination', () => {
  it.each([
    [`${ENV.appUrl.replace(/\/+$/, '')}/h/room-1?tab=home&threadRootId=m9`, { channelId: 'room-1', threadRootId: 'm9' }],
    ['/r/room-2', { channelId: 'room-2', threadRootId: null }],
    ['/n/abc/r/room-3?messageId=m1', { channelId: 'room-3', threadRootId: null }],
    ['/settings/account', null],
    ['not a link', null],
  ])('%s', (link, expected) => {
    expect(destinationFromLink(link)).toEqual(expected);
  });
});

describe('local times in a zone', () => {
  it.each([
    ['an ordinary time', { year: 2026, month: 1, day: 15, hour: 9, minute: 30 }, '2026-01-15T08:30:00.000Z'],
    ['the hour clocks skip', { year: 2026, month: 3, day: 29, hour: 2, minute: 30 }, null],
    ['the hour that happens twice takes the first', { year: 2026, month: 10, day: 25, hour: 2, minute: 30 }, '2026-10-25T00:30:00.000Z'],
  ])('%s', (_name, wall, expected) => {
    expect(instantOfWallTime(wall, 'Europe/Berlin')?.toISOString() ?? null).toBe(expected);
  });
});
