import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider, type InfiniteData } from '@tanstack/react-query';

import { ScheduledTaskQueryKeys } from './keys';
import { setScheduledTaskToaster, type ScheduledTaskToast } from './notify';
import { useSchedulePreview } from './preview';
import { useScheduledRunStatuses, useScheduledTask } from './queries';
import { stopAllPendingRuns, useTaskActions } from './taskActions';
import type { ScheduledTask, ScheduledTaskListPage } from './types';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const WS = 'ws-1';
const BASE = `/api/v1/workspaces/${WS}/scheduled_tasks`;
let replies: Map<string, (body: any) => { status: number; body?: unknown }>;
let calls: { method: string; path: string; body: any }[];
let toasts: ScheduledTaskToast[];

beforeEach(() => {
  replies = new Map();
  calls = [];
  toasts = [];
  setScheduledTaskToaster((toast) => toasts.push(toast));
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit = {}) => {
    const url = new URL(input);
    const method = init.method ?? 'GET';
    const body = init.body ? JSON.parse(String(init.body)) : undefined;
    calls.push({ method, path: url.pathname, body });
    const reply = replies.get(`${method} ${url.pathname}`)?.(body) ?? { status: 404, body: { error: 'Not found' } };
    return { status: reply.status, ok: reply.status < 300, text: async () => (reply.body === undefined ? '' : JSON.stringify(reply.body)) };
  });
});

afterEach(() => {
  stopAllPendingRuns();
  setScheduledTaskToaster(null);
  jest.useRealTimers();
});

const task = (id: string, extra: Partial<ScheduledTask> = {}): ScheduledTask => ({
  taskId: id,
  version: 1,
  generation: 1,
  name: id,
  label: `Task ${id}`,
  target: { channelId: 'r1' },
  message: { text: 'hi', delivery: 'message_only' },
  schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * *' },
  state: 'active',
  scheduledRuns: 0,
  canEdit: true,
  canStop: true,
  ...extra,
});

function setup() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, wrapper };
}

describe('run now from a screen', () => {
  test('a plain message that posted says so with a way to the message', async () => {
    const run = { at: '2026-01-02T00:00:00Z', outcome: 'posted', run: { input_id: '0190a7c2-0000-7000-8000-000000000001' }, message_id: 'm-1', delivery_status: 'posted' };
    replies.set(`POST ${BASE}/t1/run_now`, () => ({ status: 200, body: { result: 'done', run } }));
    replies.set(`GET ${BASE}/t1`, () => ({ status: 200, body: { task: { task_id: 't1', version: 2, state: 'active', last: run } } }));
    const opened: string[] = [];
    const { wrapper } = setup();
    const { result } = renderHook(() => useTaskActions(WS, task('t1'), { openMessage: (_t, r) => opened.push(r.messageId ?? '') }), { wrapper });
    await act(async () => {
      await result.current.runNow();
    });
    expect(toasts).toEqual([expect.objectContaining({ type: 'success', title: 'Message sent', action: expect.objectContaining({ label: 'View message' }) })]);
    toasts[0].action!.onPress();
    expect(opened).toEqual(['m-1']);
    expect(result.current.pending).toBeUndefined();
  });

  test('a paused task answers 409: it says so and follows no run', async () => {
    jest.useFakeTimers();
    replies.set(`POST ${BASE}/t2/run_now`, () => ({ status: 409, body: { error: 'This task is paused.', code: 'task_paused' } }));
    replies.set(`GET ${BASE}/t2`, () => ({ status: 200, body: { task: { task_id: 't2', version: 2, state: 'paused' } } }));
    const { wrapper } = setup();
    const { result } = renderHook(() => useTaskActions(WS, task('t2')), { wrapper });
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.runNow();
    });
    expect(outcome).toMatchObject({ status: 'paused' });
    expect(toasts).toEqual([expect.objectContaining({ type: 'warning', title: 'The task is paused. Turn it on to run it.' })]);
    const asked = calls.length;
    await act(() => jest.advanceTimersByTimeAsync(60000));
    expect(calls).toHaveLength(asked);
    expect(result.current.pending).toBeUndefined();
  });

  test('a refused delete shows the service’s own words', async () => {
    replies.set(`DELETE ${BASE}/t3`, () => ({ status: 403, body: { error: 'Only the owner can delete this task.' } }));
    const { wrapper } = setup();
    const { result } = renderHook(() => useTaskActions(WS, task('t3')), { wrapper });
    await act(async () => {
      expect(await result.current.deleteTask()).toBe(false);
    });
    expect(toasts).toEqual([expect.objectContaining({ type: 'error', title: 'Only the owner can delete this task.' })]);
  });
});

test('pending deliveries of the shown tasks are read together and folded into the cached lists', async () => {
  jest.useFakeTimers();
  const input = '0190a7c2-0000-7000-8000-00000000000a';
  let delivered = false;
  replies.set(`POST ${BASE}/run_status`, () => ({ status: 200, body: { runs: { [input]: delivered ? { delivery_status: 'posted', message_id: 'answer' } : { delivery_status: 'pending' } } } }));
  const { client, wrapper } = setup();
  const pending = task('t4', { message: { text: 'x', delivery: 'agent_output' }, last: { at: '2026-01-01T00:00:00Z', outcome: 'admitted', run: { inputId: input }, deliveryStatus: 'pending' } });
  const done = task('t5', { last: { at: '2026-01-01T00:00:00Z', outcome: 'posted', deliveryStatus: 'posted', run: { inputId: '0190a7c2-0000-7000-8000-00000000000b' } } });
  const listKey = ScheduledTaskQueryKeys.list(WS);
  client.setQueryData<InfiniteData<ScheduledTaskListPage>>(listKey, { pages: [{ tasks: [pending, done], hasMore: false }], pageParams: [null] });
  renderHook(() => useScheduledRunStatuses(WS, [[pending, done]]), { wrapper });
  await waitFor(() => expect(calls).toHaveLength(1));
  expect(calls[0].body).toEqual({ runs: [{ task_id: 't4', input_id: input }] });
  delivered = true;
  await act(() => jest.advanceTimersByTimeAsync(10000));
  await waitFor(() => expect(client.getQueryData<InfiniteData<ScheduledTaskListPage>>(listKey)!.pages[0].tasks[0].last).toMatchObject({ deliveryStatus: 'posted', messageId: 'answer' }));
  expect(calls).toHaveLength(2);
});

test('a task that answers 404 with stopOnRefusal is not asked again', async () => {
  const { wrapper } = setup();
  const first = renderHook(() => useScheduledTask(WS, 'gone', { stopOnRefusal: true, staleTime: 0 }), { wrapper });
  await waitFor(() => expect(first.result.current.isRefused).toBe(true));
  first.unmount();
  const second = renderHook(() => useScheduledTask(WS, 'gone', { stopOnRefusal: true, staleTime: 0 }), { wrapper });
  expect(second.result.current.isRefused).toBe(true);
  await act(async () => {
    await Promise.resolve();
  });
  expect(calls.filter((c) => c.path === `${BASE}/gone`)).toHaveLength(1);
});

test('a schedule is previewed when the editor opens, then 300 ms after it stops changing', async () => {
  jest.useFakeTimers();
  replies.set(`POST ${BASE}/preview`, (body) => ({ status: 200, body: { next_runs: [`2026-01-0${body.schedule.interval_seconds / 900}T00:00:00Z`] } }));
  const { wrapper } = setup();
  const request = (seconds: number) => ({ schedule: { kind: 'interval' as const, timezone: 'UTC', intervalSeconds: seconds }, clientRequestId: 'req-1' });
  const { result, rerender } = renderHook((seconds: number) => useSchedulePreview(WS, request(seconds)), { wrapper, initialProps: 900 });
  await waitFor(() => expect(result.current.nextRun).toBe('2026-01-01T00:00:00Z'));
  rerender(2700);
  await act(() => jest.advanceTimersByTimeAsync(200));
  rerender(1800);
  await act(() => jest.advanceTimersByTimeAsync(299));
  expect(calls).toHaveLength(1);
  expect(result.current).toMatchObject({ isPending: true, nextRun: undefined });
  await act(() => jest.advanceTimersByTimeAsync(1));
  await waitFor(() => expect(result.current.nextRun).toBe('2026-01-02T00:00:00Z'));
  expect(calls.map((c) => c.body.schedule.interval_seconds)).toEqual([900, 1800]);
  expect(calls[1].body).toEqual({ schedule: { kind: 'interval', timezone: 'UTC', interval_seconds: 1800 }, client_request_id: 'req-1' });
});
