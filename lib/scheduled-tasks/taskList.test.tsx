import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { addCounts, filterTasks, interleaveTaskPages, taskListings, useTaskListQuery } from './taskList';
import type { ScheduledTask, ScheduledTaskListPage } from './types';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const task = (id: string, version = 1, extra: Partial<ScheduledTask> = {}): ScheduledTask => ({
  taskId: id,
  version,
  generation: 1,
  name: id,
  label: id,
  target: { channelId: 'r1' },
  message: { text: `text of ${id}`, delivery: 'agent_output' },
  schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * *' },
  state: 'active',
  scheduledRuns: 0,
  canEdit: true,
  canStop: true,
  ...extra,
});
const page = (tasks: ScheduledTask[], counts?: { active: number; paused: number }): ScheduledTaskListPage => ({ tasks, hasMore: false, counts });

describe('listings', () => {
  test.each([
    ['no scope: one listing with the channel and state', { channelId: 'r1', state: 'paused' }, [{ channelId: 'r1', state: 'paused' }]],
    ['mine: per state', { scope: 'mine' }, [{ channelId: null, state: 'active' }, { channelId: null, state: 'paused' }]],
    ['channel account of a channel, one state', { scope: 'channel_account', channelId: 'r1', state: 'active' }, [{ channelId: 'r1', state: 'active', scope: 'channel_account' }]],
    ['all with a channel: the channel per state', { scope: 'all', channelId: 'r1' }, [{ channelId: 'r1', state: 'active' }, { channelId: 'r1', state: 'paused' }]],
    [
      'all without a channel: the user and the channel accounts per state',
      { scope: 'all' },
      [{ state: 'active' }, { state: 'active', scope: 'channel_account' }, { state: 'paused' }, { state: 'paused', scope: 'channel_account' }],
    ],
  ] as const)('%s', (_name, params, expected) => {
    expect(taskListings(params)).toEqual(expected);
  });
});

test('pages interleave by depth and keep the newest copy at its first place', () => {
  const merged = interleaveTaskPages([
    [page([task('a', 1), task('b', 1)]), page([task('e', 1)])],
    [page([task('c', 1), task('a', 3)]), page([task('f', 1)])],
  ]);
  expect(merged.map((t) => [t.taskId, t.version])).toEqual([
    ['a', 3],
    ['b', 1],
    ['c', 1],
    ['e', 1],
    ['f', 1],
  ]);
});

test('rows filter by channel, status, kind, scope and search words', () => {
  const tasks = [
    task('Daily digest', 1),
    task('Ping', 1, { message: { text: 'ping', delivery: 'message_only' } }),
    task('Other room', 1, { target: { channelId: 'r2' } }),
    task('Paused', 1, { state: 'paused' }),
    task('Owned', 1, { owner: { type: 'channel', id: 'r1' } }),
  ];
  const names = (params: Parameters<typeof filterTasks>[1]) => filterTasks(tasks, params).map((t) => t.name);
  expect(names({ channelId: 'r1', state: 'active', kind: 'task' })).toEqual(['Daily digest', 'Owned']);
  expect(names({ kind: 'message' })).toEqual(['Ping']);
  expect(names({ scope: 'mine', state: 'active', channelId: 'r1' })).toEqual(['Daily digest', 'Ping']);
  expect(names({ search: '  TEXT OF da ' })).toEqual(['Daily digest']);
  expect(addCounts([page([], { active: 2, paused: 1 }), undefined, page([], { active: 1, paused: 0 })])).toEqual({ active: 3, paused: 1 });
});

describe('search paging', () => {
  let asked: URL[];
  beforeEach(() => {
    asked = [];
    (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
      const url = new URL(input);
      asked.push(url);
      const n = Number(url.searchParams.get('after') ?? '0');
      const body = { tasks: [{ ...task(`t${n}`), task_id: `t${n}` }], has_more: true, next_cursor: String(n + 1), ...(n === 0 ? { counts: { active: 99, paused: 0 } } : {}) };
      return { status: 200, ok: true, text: async () => JSON.stringify(body) };
    });
  });
  afterEach(() => jest.useRealTimers());

  test('with a search, further pages come 300 ms after typing stops, up to 10 pages', async () => {
    jest.useFakeTimers();
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { result, rerender } = renderHook((search: string) => useTaskListQuery({ workspaceId: 'ws', search, v2: true }), { wrapper, initialProps: '' });
    await waitFor(() => expect(result.current.tasks).toHaveLength(1));
    expect(asked).toHaveLength(1);
    rerender('t');
    await act(() => jest.advanceTimersByTimeAsync(200));
    rerender('t1');
    await act(() => jest.advanceTimersByTimeAsync(250));
    expect(asked).toHaveLength(1);
    await act(() => jest.advanceTimersByTimeAsync(100));
    await waitFor(() => expect(result.current.pageDepth).toBe(10));
    await act(() => jest.advanceTimersByTimeAsync(1000));
    expect(asked).toHaveLength(10);
    expect(result.current.tasks.map((t) => t.taskId)).toEqual(['t1']);
    expect(result.current.counts).toEqual({ active: 99, paused: 0 });
  });

  test('without the flag a search filters what is loaded and asks for nothing more', async () => {
    jest.useFakeTimers();
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { result } = renderHook(() => useTaskListQuery({ workspaceId: 'ws', search: 'zzz', v2: false }), { wrapper });
    await waitFor(() => expect(result.current.allTasks).toHaveLength(1));
    await act(() => jest.advanceTimersByTimeAsync(2000));
    expect(asked).toHaveLength(1);
    expect(result.current.tasks).toEqual([]);
  });
});

describe('counts', () => {
  // The service counts a listing's tasks by state but ignores the listing's own state filter, so the active and
  // the paused listing of one owner report the same counts.
  const stock: Record<string, { id: string; state: 'active' | 'paused' }[]> = {
    mine: [{ id: 'm1', state: 'active' }, { id: 'm2', state: 'paused' }],
    channel_account: [{ id: 'c1', state: 'active' }],
  };
  beforeEach(() => {
    (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
      const url = new URL(input);
      const all = stock[url.searchParams.get('scope') ?? 'mine'];
      const state = url.searchParams.get('state');
      const counts = { active: all.filter((t) => t.state === 'active').length, paused: all.filter((t) => t.state === 'paused').length };
      const tasks = all.filter((t) => !state || t.state === state).map((t) => ({ ...task(t.id), task_id: t.id, state: t.state }));
      return { status: 200, ok: true, text: async () => JSON.stringify({ tasks, has_more: false, counts }) };
    });
  });

  test.each([
    ['no scope: one listing', {}, { active: 1, paused: 1 }],
    ['mine: active and paused listings count once', { scope: 'mine' as const }, { active: 1, paused: 1 }],
    ['mine, one state', { scope: 'mine' as const, state: 'paused' as const }, { active: 1, paused: 1 }],
    ['all: the user and the channel accounts add up', { scope: 'all' as const }, { active: 2, paused: 1 }],
    ['channel accounts only', { scope: 'channel_account' as const }, { active: 1, paused: 0 }],
  ])('%s', async (_name, params, counts) => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { result } = renderHook(() => useTaskListQuery({ workspaceId: 'ws', ...params }), { wrapper });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.counts).toEqual(counts);
  });
});
