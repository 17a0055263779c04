import { QueryClient, type InfiniteData } from '@tanstack/react-query';

import { mergeTaskReply, moveCount, removeTaskFromCache } from './cache';
import { ScheduledTaskQueryKeys } from './keys';
import { TASK_COUNT_CAP, type ScheduledTask, type ScheduledTaskListPage } from './types';

const WS = 'ws-1';

function task(id: string, version: number, extra: Partial<ScheduledTask> = {}): ScheduledTask {
  return {
    taskId: id,
    version,
    generation: 1,
    name: id,
    label: id,
    target: { channelId: 'room-1', threadRootId: null },
    message: { text: 'hi', delivery: 'message_only' },
    schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * *' },
    state: 'active',
    scheduledRuns: 0,
    canEdit: true,
    canStop: true,
    ...extra,
  };
}

function list(tasks: ScheduledTask[], counts = { active: 1, paused: 0 }): InfiniteData<ScheduledTaskListPage, unknown> {
  return { pages: [{ tasks, hasMore: false, nextCursor: null, counts }], pageParams: [null] };
}

const unfiltered = ScheduledTaskQueryKeys.list(WS);
const ofRoom = ScheduledTaskQueryKeys.list(WS, { channelId: 'room-1' });

function setup(lists: [readonly unknown[], InfiniteData<ScheduledTaskListPage, unknown>][]) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  for (const [key, data] of lists) client.setQueryData(key, data);
  return client;
}

const rowsOf = (client: QueryClient, key: readonly unknown[]) => client.getQueryData<InfiniteData<ScheduledTaskListPage>>(key)!.pages[0];

describe('merging a task reply', () => {
  test('versions 7 then 6: 7 stays in every list and the detail', async () => {
    const client = setup([
      [unfiltered, list([task('a', 5), task('b', 1)], { active: 2, paused: 0 })],
      [ofRoom, list([task('a', 5)])],
    ]);
    await mergeTaskReply(client, WS, task('a', 7, { name: 'seven' }));
    const outcome = await mergeTaskReply(client, WS, task('a', 6, { name: 'six' }));
    expect(outcome.applied).toBe(false);
    for (const key of [unfiltered, ofRoom]) expect(rowsOf(client, key).tasks.find((t) => t.taskId === 'a')).toMatchObject({ version: 7, name: 'seven' });
    expect(client.getQueryData<{ task: ScheduledTask }>(ScheduledTaskQueryKeys.detail(WS, 'a'))?.task.name).toBe('seven');
  });

  test('a pause moves one task from active to paused in each list holding it, and only there', async () => {
    const other = ScheduledTaskQueryKeys.list(WS, { channelId: 'room-2' });
    const client = setup([
      [unfiltered, list([task('a', 1)], { active: 3, paused: 1 })],
      [ofRoom, list([task('a', 1)], { active: 1, paused: 0 })],
      [other, list([task('z', 1, { target: { channelId: 'room-2' } })], { active: 1, paused: 0 })],
    ]);
    const outcome = await mergeTaskReply(client, WS, task('a', 2, { state: 'paused' }));
    expect(outcome.invalidate).toBe(true);
    expect(rowsOf(client, unfiltered).counts).toEqual({ active: 2, paused: 2 });
    expect(rowsOf(client, ofRoom).counts).toEqual({ active: 0, paused: 1 });
    expect(rowsOf(client, other).counts).toEqual({ active: 1, paused: 0 });
  });

  test('a background re-read that changed nothing leaves the lists alone', async () => {
    const client = setup([[unfiltered, list([task('a', 1)])]]);
    const outcome = await mergeTaskReply(client, WS, task('a', 2), { background: true });
    expect(outcome).toEqual({ applied: true, invalidate: false });
  });

  test('a task in no list has the lists refetched', async () => {
    const client = setup([[unfiltered, list([task('b', 1)])]]);
    expect((await mergeTaskReply(client, WS, task('a', 1))).invalidate).toBe(true);
  });
});

describe('counts', () => {
  test.each([
    ['one moves over', { active: 3, paused: 1 }, 'active', 'paused', { active: 2, paused: 2 }],
    ['never below 0', { active: 0, paused: 1 }, 'active', 'paused', { active: 0, paused: 2 }],
    ['never above the cap', { active: 5, paused: TASK_COUNT_CAP }, 'active', 'paused', { active: 4, paused: TASK_COUNT_CAP }],
    ['nothing moves when the old count stands at the cap', { active: TASK_COUNT_CAP, paused: 4 }, 'active', 'paused', { active: TASK_COUNT_CAP, paused: 4 }],
    ['a removal takes one off', { active: 2, paused: 0 }, 'active', null, { active: 1, paused: 0 }],
    ['a removal at the cap keeps the cap', { active: 0, paused: TASK_COUNT_CAP }, 'paused', null, { active: 0, paused: TASK_COUNT_CAP }],
  ] as const)('%s', (_name, counts, from, to, expected) => {
    expect(moveCount({ ...counts }, from, to)).toEqual(expected);
  });

  test('pausing with the active count at 1000 keeps both counts', async () => {
    const client = setup([[unfiltered, list([task('a', 1)], { active: TASK_COUNT_CAP, paused: 7 })]]);
    await mergeTaskReply(client, WS, task('a', 2, { state: 'paused' }));
    expect(rowsOf(client, unfiltered).counts).toEqual({ active: TASK_COUNT_CAP, paused: 7 });
  });
});

test('removal drops the task from every list with its count, and its detail', () => {
  const client = setup([
    [unfiltered, list([task('a', 1), task('b', 1)], { active: 2, paused: 0 })],
    [ofRoom, list([task('a', 1)], { active: 1, paused: 0 })],
  ]);
  client.setQueryData(ScheduledTaskQueryKeys.detail(WS, 'a'), { task: task('a', 1) });
  removeTaskFromCache(client, WS, 'a');
  expect(rowsOf(client, unfiltered)).toMatchObject({ tasks: [expect.objectContaining({ taskId: 'b' })], counts: { active: 1, paused: 0 } });
  expect(rowsOf(client, ofRoom)).toMatchObject({ tasks: [], counts: { active: 0, paused: 0 } });
  expect(client.getQueryData(ScheduledTaskQueryKeys.detail(WS, 'a'))).toBeUndefined();
});
