import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { SESSION_CURRENT_USER, setSessionItem } from '@/lib/storage';

import { createScheduledTaskActions } from './actions';
import { createStorageKey, useCreateScheduledTask } from './create';
import { FOLLOW_RUN_PACE, nextDelay, PendingRunFollower, WAIT_FOR_RUN_PACE, type PendingRunEnd } from './pendingRun';
import type { ScheduledTask, ScheduledTaskDraft, ScheduledTaskRun } from './types';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const WS = 'ws-1';
const BASE = `/api/v1/workspaces/${WS}/scheduled_tasks`;

type Reply = { status: number; body?: unknown } | 'drop';
let routes: Map<string, Reply[]>;
let calls: { method: string; path: string; body: any }[];

function on(method: string, path: string, ...replies: Reply[]) {
  routes.set(`${method} ${path}`, replies);
}

beforeEach(() => {
  routes = new Map();
  calls = [];
  window.sessionStorage.clear();
  setSessionItem(SESSION_CURRENT_USER, { id: 'user-1' });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit = {}) => {
    const url = new URL(input);
    const method = init.method ?? 'GET';
    calls.push({ method, path: url.pathname, body: init.body ? JSON.parse(String(init.body)) : undefined });
    const queue = routes.get(`${method} ${url.pathname}`) ?? [];
    const reply = queue.length > 1 ? queue.shift()! : queue[0];
    if (!reply) return { status: 404, ok: false, text: async () => JSON.stringify({ error: 'Not found' }) };
    if (reply === 'drop') throw new TypeError('Failed to fetch');
    return { status: reply.status, ok: reply.status < 300, text: async () => (reply.body === undefined ? '' : JSON.stringify(reply.body)) };
  });
});

afterEach(() => jest.useRealTimers());

const wire = (id: string, extra: Record<string, unknown> = {}) => ({
  task_id: id,
  version: 1,
  generation: 1,
  name: id,
  label: id,
  target: { channel_id: 'r1' },
  message: { text: 'hi', delivery: 'agent_output' },
  schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * *' },
  state: 'active',
  scheduled_runs: 0,
  can_edit: true,
  can_stop: true,
  ...extra,
});

const asTask = (id: string, extra: Partial<ScheduledTask> = {}): ScheduledTask => ({
  taskId: id,
  version: 1,
  generation: 1,
  name: id,
  label: id,
  target: { channelId: 'r1' },
  message: { text: 'hi', delivery: 'agent_output' },
  schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * *' },
  state: 'active',
  scheduledRuns: 0,
  canEdit: true,
  canStop: true,
  ...extra,
});

const newClient = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });
const noTimers = { setTimeout: (() => 0) as unknown as typeof setTimeout, clearTimeout: (() => undefined) as unknown as typeof clearTimeout };

describe('run now', () => {
  test.each([
    ['a paused task reports paused', 'paused', 'paused'],
    ['an active task reports busy', 'active', 'busy'],
  ])('answered 409: %s', async (_name, state, status) => {
    on('POST', `${BASE}/t1/run_now`, { status: 409, body: { error: 'No', code: 'task_busy' } });
    on('GET', `${BASE}/t1`, { status: 200, body: { task: wire('t1', { state, version: 2 }) } });
    const actions = createScheduledTaskActions(newClient(), WS, noTimers);
    const result = await actions.runNow(asTask('t1'));
    expect(result.status).toBe(status);
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual([`POST ${BASE}/t1/run_now`, `GET ${BASE}/t1`]);
  });

  test('a run that starts reports the run and reads the statuses again 5 s later', async () => {
    const run = { at: '2026-01-01T00:00:00Z', outcome: 'admitted', run: { input_id: 'i-1' }, delivery_status: 'pending' };
    on('POST', `${BASE}/t1/run_now`, { status: 200, body: { result: 'done', run, task: wire('t1', { version: 2, last: run }) } });
    const client = newClient();
    const invalidate = jest.spyOn(client, 'invalidateQueries');
    const later: (() => void)[] = [];
    const actions = createScheduledTaskActions(client, WS, { setTimeout: ((fn: () => void, ms: number) => (ms === 5000 ? later.push(fn) : 0)) as unknown as typeof setTimeout, clearTimeout });
    const result = await actions.runNow(asTask('t1'));
    expect(result).toMatchObject({ status: 'ran', kind: 'run', run: { run: { inputId: 'i-1' } } });
    expect(later).toHaveLength(1);
    later[0]();
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['scheduledTasks', 'runStatus', WS] });
  });
});

describe('update', () => {
  test('a stale generation reloads the task and reports it changed', async () => {
    on('PATCH', `${BASE}/t1`, { status: 409, body: { error: 'Changed', code: 'generation_conflict' } });
    on('GET', `${BASE}/t1`, { status: 200, body: { task: wire('t1', { generation: 3, version: 5, name: 'theirs' }) } });
    const result = await createScheduledTaskActions(newClient(), WS, noTimers).update(asTask('t1'), { name: 'mine' });
    expect(result).toMatchObject({ status: 'changed', task: { generation: 3, name: 'theirs' } });
    expect(calls[0].body).toEqual({ generation: 1, name: 'mine' });
  });

  test('a 409 with the same generation is the error itself', async () => {
    on('PATCH', `${BASE}/t1`, { status: 409, body: { error: 'Name taken', code: 'conflict' } });
    on('GET', `${BASE}/t1`, { status: 200, body: { task: wire('t1', { version: 2 }) } });
    await expect(createScheduledTaskActions(newClient(), WS, noTimers).update(asTask('t1'), { name: 'x' })).rejects.toMatchObject({ message: 'Name taken' });
  });
});

describe('following a started run', () => {
  const before: ScheduledTaskRun = { at: '2026-01-01T00:00:00Z', outcome: 'posted', deliveryStatus: 'posted' };
  const fresh: ScheduledTaskRun = { at: '2026-01-02T00:00:00Z', outcome: 'admitted', run: { inputId: 'i-2' }, deliveryStatus: 'pending' };

  function follower(readTask: () => ScheduledTask | undefined, readRun: (run: ScheduledTaskRun) => ScheduledTaskRun | undefined = () => undefined) {
    const reads: number[] = [];
    const ends: PendingRunEnd[] = [];
    const start = Date.now();
    const f = new PendingRunFollower(
      {
        readTask: async () => {
          reads.push(Date.now() - start);
          return readTask();
        },
        readRun: async (run) => {
          reads.push(Date.now() - start);
          return readRun(run);
        },
        now: () => Date.now(),
        setTimer: (fn, ms) => setTimeout(fn, ms),
        clearTimer: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
      },
      () => undefined,
      (end) => ends.push(end),
    );
    return { f, reads, ends };
  }

  test.each([
    ['send', [2000, 4000], 30000, 5000],
    ['run', [3000, 6000], 60000, 10000],
  ] as const)('a %s re-reads the task fast, then slower, and gives up after 10 minutes', async (kind, firstReads, fastFor, slow) => {
    jest.useFakeTimers();
    const { f, reads, ends } = follower(() => asTask('t1', { last: before }));
    f.start(kind, before, null);
    await jest.advanceTimersByTimeAsync(firstReads[1]);
    expect(reads).toEqual(firstReads);
    await jest.advanceTimersByTimeAsync(fastFor + 2 * slow - firstReads[1]);
    const gaps = reads.slice(1).map((at, i) => at - reads[i]);
    expect(gaps.slice(-2)).toEqual([slow, slow]);
    await jest.advanceTimersByTimeAsync(600000);
    expect(ends).toEqual([{ status: 'gaveUp', kind, run: undefined }]);
    expect(reads[reads.length - 1]).toBeLessThanOrEqual(600000);
    const count = reads.length;
    await jest.advanceTimersByTimeAsync(60000);
    expect(reads).toHaveLength(count);
  });

  test('a task run is followed every 5 s once it appears, then every 15 s, until it posted', async () => {
    jest.useFakeTimers();
    let reads = 0;
    const { f, ends } = follower(
      () => asTask('t1', { last: reads++ < 1 ? before : fresh }),
      (run) => (Date.now() > 130000 + start0 ? { ...run, deliveryStatus: 'posted', messageId: 'answer' } : run),
    );
    const start0 = Date.now();
    f.start('run', before, null);
    await jest.advanceTimersByTimeAsync(6000);
    expect(f.state).toMatchObject({ phase: 'following', run: { run: { inputId: 'i-2' } } });
    await jest.advanceTimersByTimeAsync(200000);
    expect(ends).toEqual([expect.objectContaining({ status: 'finished', kind: 'run', progress: 'succeeded', run: expect.objectContaining({ messageId: 'answer' }) })]);
    expect(f.state).toBeUndefined();
  });

  test('a plain message still being delivered is followed until it posted', async () => {
    jest.useFakeTimers();
    let checks = 0;
    const { f, ends } = follower(
      () => undefined,
      (run) => (++checks >= 2 ? { ...run, deliveryStatus: 'posted', messageId: 'm' } : run),
    );
    f.start('send', before, fresh);
    expect(f.state).toMatchObject({ phase: 'following' });
    await jest.advanceTimersByTimeAsync(10000);
    expect(checks).toBe(2);
    expect(ends).toEqual([expect.objectContaining({ status: 'finished', kind: 'send', progress: 'succeeded' })]);
  });

  test('a plain message whose reply holds the run ends at once', () => {
    const { f, ends, reads } = follower(() => undefined);
    f.start('send', before, { ...fresh, outcome: 'posted', deliveryStatus: 'posted', messageId: 'm' });
    expect(reads).toEqual([]);
    expect(ends).toEqual([expect.objectContaining({ status: 'finished', progress: 'succeeded' })]);
  });

  test.each([
    [WAIT_FOR_RUN_PACE.send, 0, 2000],
    [WAIT_FOR_RUN_PACE.send, 30000, 5000],
    [WAIT_FOR_RUN_PACE.run, 59999, 3000],
    [WAIT_FOR_RUN_PACE.run, 596000, undefined],
    [FOLLOW_RUN_PACE, 119999, 5000],
    [FOLLOW_RUN_PACE, 120000, 15000],
    [FOLLOW_RUN_PACE, 1790000, undefined],
  ])('pace %j at %d ms waits %s', (pace, elapsed, delay) => {
    expect(nextDelay(pace, elapsed)).toBe(delay);
  });
});

describe('creating', () => {
  const draft: ScheduledTaskDraft = {
    name: 'Daily note',
    target: { channelId: 'r1', threadRootId: null },
    message: { text: 'Post this', delivery: 'message_only' },
    schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * *' },
  };

  function render() {
    const client = newClient();
    const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    return renderHook(() => useCreateScheduledTask(WS, 'room-r1'), { wrapper });
  }

  test('a lost answer keeps the request, and the retry sends it again with the same id', async () => {
    on('POST', BASE, 'drop', { status: 200, body: { task: wire('t9') } });
    const { result } = render();
    await act(async () => {
      await expect(result.current.create(draft)).rejects.toMatchObject({ failure: 'retryable', message: 'Retry sends the same request, so a lost response cannot create a duplicate task.' });
    });
    expect(window.sessionStorage.getItem(createStorageKey('room-r1')!)).toContain(calls[0].body.client_request_id);
    expect(createStorageKey('room-r1')).toBe('user-1:scheduled-task-create:v1:room-r1');
    await act(async () => {
      await result.current.retry();
    });
    expect(calls).toHaveLength(2);
    expect(calls[1].body).toEqual(calls[0].body);
    await waitFor(() => expect(result.current.pending).toBeUndefined());
    expect(window.sessionStorage.getItem(createStorageKey('room-r1')!)).toBeNull();
  });

  test('pressing Create again with the same draft is a retry; another draft gets a new id', async () => {
    on('POST', BASE, { status: 502, body: { error: 'Bad gateway' } }, { status: 503, body: { error: 'Unavailable' } });
    const { result } = render();
    for (const next of [draft, draft, { ...draft, name: 'Other' }]) {
      await act(async () => {
        await result.current.create(next).catch(() => undefined);
      });
    }
    const ids = calls.map((c) => c.body.client_request_id);
    expect(ids[1]).toBe(ids[0]);
    expect(ids[2]).not.toBe(ids[0]);
  });

  test.each([
    ['a used request id ends it for good', { status: 409, body: { error: 'Used', code: 'scheduled_task_creation_conflict' } }, 'conflict', 'This creation request has already been used. Open Scheduled tasks to review your tasks.'],
    ['a refusal releases the id', { status: 422, body: { error: 'The schedule is not valid' } }, 'rejected', 'The schedule is not valid'],
  ] as const)('%s', async (_name, reply, failure, message) => {
    on('POST', BASE, reply);
    const { result } = render();
    await act(async () => {
      await expect(result.current.create(draft)).rejects.toMatchObject({ failure, message });
    });
    expect(result.current.pending).toBeUndefined();
    expect(window.sessionStorage.getItem(createStorageKey('room-r1')!)).toBeNull();
    await act(async () => {
      await result.current.create(draft).catch(() => undefined);
    });
    expect(calls[1].body.client_request_id).not.toBe(calls[0].body.client_request_id);
  });

  test('a time-out (408) keeps the request for a retry', async () => {
    on('POST', BASE, { status: 408, body: { error: 'Timeout' } });
    const { result } = render();
    await act(async () => {
      await expect(result.current.create(draft)).rejects.toMatchObject({ failure: 'retryable' });
    });
    await waitFor(() => expect(result.current.canRetry).toBe(true));
  });

  test('Retry is offered while a request waits for an answer that never came, also after a reload, and not while it is sent', async () => {
    on('POST', BASE, 'drop', { status: 502, body: { error: 'Bad gateway' } });
    const first = render();
    expect(first.result.current.canRetry).toBe(false);
    await act(async () => {
      await first.result.current.create(draft).catch(() => undefined);
    });
    await waitFor(() => expect(first.result.current.canRetry).toBe(true));
    first.unmount();

    // The page reloaded: the stored request is all that is left of the failure.
    const reloaded = render();
    expect(reloaded.result.current.pending?.body.clientRequestId).toBe(calls[0].body.client_request_id);
    expect(reloaded.result.current.canRetry).toBe(true);
    await act(async () => {
      await reloaded.result.current.retry().catch(() => undefined);
    });
    expect(calls[1].body).toEqual(calls[0].body);
    await waitFor(() => expect(reloaded.result.current.canRetry).toBe(true));

    on('POST', BASE, { status: 200, body: { task: wire('t9') } });
    let answer: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (answer = resolve));
    const realFetch = globalThis.fetch;
    (globalThis as { fetch: unknown }).fetch = jest.fn(async (...args: Parameters<typeof fetch>) => {
      await held;
      return realFetch(...args);
    });
    let sent: Promise<unknown> = Promise.resolve();
    act(() => {
      sent = reloaded.result.current.retry();
    });
    await waitFor(() => expect(reloaded.result.current.isPending).toBe(true));
    expect(reloaded.result.current.canRetry).toBe(false);
    await act(async () => {
      answer();
      await sent;
    });
    await waitFor(() => expect(reloaded.result.current.pending).toBeUndefined());
    expect(reloaded.result.current.canRetry).toBe(false);
  });
});
