import { SEEDED_WORKSPACE } from '../routes/workspaces';
import { seededRoomId } from '../chat/seed';
import { localServiceFixture } from '../testing/service';

import { nextRuns, parseCron, validateSchedule, zonedInstant } from './schedule';

// The clock-driven scheduler is held, so a minute boundary during a test cannot add a run of its own.
const holdScheduler = (url: string) => fetch(`${url}/__local/scheduled-tasks/scheduler`, { method: 'POST', body: JSON.stringify({ running: false }) });
const local = localServiceFixture({ email: 'alex@northwind.studio', afterReset: holdScheduler });

const BASE = `/api/v1/workspaces/${SEEDED_WORKSPACE.id}/scheduled_tasks`;
const GENERAL = seededRoomId('general');

async function call(method: string, path: string, body?: unknown): Promise<{ status: number; body: any }> {
  const res = await fetch(`${local.url}${path}`, {
    method,
    headers: { Authorization: `Bearer ${local.token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, body: text ? JSON.parse(text) : undefined };
}

const draft = (extra: Record<string, unknown> = {}) => ({
  name: 'Ping',
  target: { channel_id: GENERAL, thread_root_id: null },
  message: { text: 'Ping from the schedule', delivery: 'message_only' },
  schedule: { kind: 'cron', timezone: 'UTC', cron: '* * * * *' },
  ...extra,
});

async function until<T>(read: () => Promise<T>, ok: (value: T) => boolean, timeoutMs = 10000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (ok(value) || Date.now() > end) return value;
    await new Promise((resolve) => setImmediate(resolve));
  }
}

const tasksAtService = async () => ((await (await fetch(`${local.url}/__local/scheduled-tasks`)).json()).tasks as any[]);

describe('creating', () => {
  test('a lost create answer and its retry make one task', async () => {
    const before = (await tasksAtService()).length;
    await fetch(`${local.url}/__local/scheduled-tasks/lose-next-create`, { method: 'POST', body: JSON.stringify({ mode: 'drop' }) });
    const body = { ...draft(), client_request_id: 'b7e0c1a2-0000-4000-8000-000000000001' };
    await expect(call('POST', BASE, body)).rejects.toThrow();
    const retry = await call('POST', BASE, body);
    expect(retry.status).toBe(200);
    const again = await call('POST', BASE, body);
    expect(again.body.task.task_id).toBe(retry.body.task.task_id);
    expect((await tasksAtService()).length).toBe(before + 1);
  });

  test('a used request id with another body is a final conflict', async () => {
    const id = 'b7e0c1a2-0000-4000-8000-000000000002';
    expect((await call('POST', BASE, { ...draft(), client_request_id: id })).status).toBe(201);
    const conflict = await call('POST', BASE, { ...draft({ name: 'Other' }), client_request_id: id });
    expect(conflict.status).toBe(409);
    expect(conflict.body.code).toBe('scheduled_task_creation_conflict');
  });

  test.each([
    ['no request id', { ...draft() }],
    ['a bad time zone', { ...draft({ schedule: { kind: 'cron', timezone: 'Mars/Olympus', cron: '0 9 * * *' } }), client_request_id: 'x1' }],
    ['a cron of four fields', { ...draft({ schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * *' } }), client_request_id: 'x2' }],
    ['a blank message', { ...draft({ message: { text: '  ', delivery: 'message_only' } }), client_request_id: 'x3' }],
    ['a room the person is not in', { ...draft({ target: { channel_id: 'nowhere' } }), client_request_id: 'x4' }],
  ])('%s is refused with 400', async (_name, body) => {
    expect((await call('POST', BASE, body)).status).toBe(400);
  });
});

describe('edits and actions', () => {
  test('a stale generation is refused, pause and resume move the counts, run now refuses a paused task', async () => {
    const created = (await call('POST', BASE, { ...draft(), client_request_id: 'c-1' })).body.task;
    const saved = await call('PATCH', `${BASE}/${created.task_id}`, { generation: created.generation, name: 'Renamed' });
    expect(saved.body.task).toMatchObject({ name: 'Renamed', generation: created.generation + 1 });
    expect(saved.body.task.version).toBeGreaterThan(created.version);
    expect((await call('PATCH', `${BASE}/${created.task_id}`, { generation: created.generation, name: 'Late' })).status).toBe(409);

    const counts = async () => (await call('GET', `${BASE}?limit=1`)).body.counts;
    const start = await counts();
    await call('POST', `${BASE}/${created.task_id}/pause`);
    expect(await counts()).toEqual({ active: start.active - 1, paused: start.paused + 1 });
    const refused = await call('POST', `${BASE}/${created.task_id}/run_now`);
    expect(refused).toMatchObject({ status: 409, body: { code: 'task_paused' } });
    await call('POST', `${BASE}/${created.task_id}/resume`);
    expect(await counts()).toEqual(start);

    expect((await call('DELETE', `${BASE}/${created.task_id}`)).status).toBe(204);
    expect((await call('DELETE', `${BASE}/${created.task_id}`)).status).toBe(404);
  });

  test('run now of an agent task is busy until the agent has answered, then reports the answer', async () => {
    const created = (await call('POST', BASE, { ...draft({ message: { text: 'Summarise the week', delivery: 'agent_output' } }), client_request_id: 'c-2' })).body.task;
    const ran = await call('POST', `${BASE}/${created.task_id}/run_now`);
    expect(ran.body).toMatchObject({ result: 'done', run: { outcome: 'admitted', delivery_status: 'pending', manual: true } });
    const inputId = ran.body.run.run.input_id;
    expect((await call('POST', `${BASE}/${created.task_id}/run_now`)).body.code).toBe('task_busy');
    const status = await until(
      () => call('POST', `${BASE}/run_status`, { runs: [{ task_id: created.task_id, input_id: inputId }] }),
      (reply) => reply.body.runs[inputId]?.delivery_status === 'posted',
    );
    expect(status.body.runs[inputId]).toMatchObject({ delivery_status: 'posted', run_state: 'completed' });
    expect(status.body.runs[inputId].message_id).not.toBe(inputId);
    // Manual runs do not count towards the limit.
    expect((await call('GET', `${BASE}/${created.task_id}`)).body.task.scheduled_runs).toBe(0);
  });
});

describe('the scheduler', () => {
  test('an every-minute task runs on a tick, posts in its room and shows in the run history', async () => {
    const created = (await call('POST', BASE, { ...draft(), client_request_id: 'c-3' })).body.task;
    const tick = await (await fetch(`${local.url}/__local/scheduled-tasks/tick`, { method: 'POST' })).json();
    expect(tick.ran).toContain(created.task_id);
    const runs = await call('GET', `${BASE}/${created.task_id}/runs`);
    expect(runs.body.runs).toEqual([expect.objectContaining({ outcome: 'posted', manual: false, delivery_status: 'posted' })]);
    const messageId = runs.body.runs[0].message_id;
    const stored = await (await fetch(`${local.url}/__local/chat/rooms/${GENERAL}/messages`)).json();
    expect(JSON.stringify(stored)).toContain(messageId);
    const task = (await call('GET', `${BASE}/${created.task_id}`)).body.task;
    expect(task.scheduled_runs).toBe(1);
    expect(Date.parse(task.next_run_at)).toBeGreaterThan(Date.now());
  });

  test('a run due while the agent is still on the last one is missed, and counts towards nothing', async () => {
    // The agent thinks long enough that its answer cannot come before the tick.
    await fetch(`${local.url}/__local/chat/agent`, { method: 'POST', body: JSON.stringify({ thinking_ms: 60000 }) });
    const created = (await call('POST', BASE, { ...draft({ message: { text: 'Summarise', delivery: 'agent_output' } }), client_request_id: 'c-5' })).body.task;
    await call('POST', `${BASE}/${created.task_id}/run_now`);
    await fetch(`${local.url}/__local/scheduled-tasks/tick`, { method: 'POST' });
    const runs = (await call('GET', `${BASE}/${created.task_id}/runs?manual=false`)).body.runs;
    expect(runs).toEqual([expect.objectContaining({ outcome: 'missed', result: 'failed', reason: 'The previous run was still going.' })]);
    expect((await call('GET', `${BASE}/${created.task_id}`)).body.task.scheduled_runs).toBe(0);
  });

  test('a once task runs once and has no next run', async () => {
    const at = new Date(Date.now() + 30000).toISOString();
    const created = (await call('POST', BASE, { ...draft({ schedule: { kind: 'once', timezone: 'UTC', once_at: at } }), client_request_id: 'c-4' })).body.task;
    expect(created.next_run_at).toBe(at);
    await fetch(`${local.url}/__local/scheduled-tasks/tick`, { method: 'POST' });
    await fetch(`${local.url}/__local/scheduled-tasks/tick`, { method: 'POST' });
    const task = (await call('GET', `${BASE}/${created.task_id}`)).body.task;
    expect(task).toMatchObject({ scheduled_runs: 1, next_run_at: null });
  });
});

describe('listings', () => {
  test('pages follow the cursor and only the first page has counts', async () => {
    for (let i = 0; i < 3; i++) await call('POST', BASE, { ...draft({ name: `T${i}` }), client_request_id: `p-${i}` });
    const first = await call('GET', `${BASE}?limit=2`);
    expect(first.body).toMatchObject({ has_more: true, counts: expect.any(Object) });
    const ids = first.body.tasks.map((t: any) => t.task_id);
    for (let cursor = first.body.next_cursor; cursor; ) {
      const next = await call('GET', `${BASE}?limit=2&after=${cursor}`);
      expect(next.body.counts).toBeUndefined();
      ids.push(...next.body.tasks.map((t: any) => t.task_id));
      cursor = next.body.next_cursor;
    }
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.length).toBe(first.body.counts.active + first.body.counts.paused);
  });
});

describe('schedule times', () => {
  const from = Date.parse('2026-03-27T12:00:00Z'); // a Friday, two days before Europe's clocks go forward

  test.each([
    ['weekdays at 09:30 in Berlin skip the weekend and keep the local time over the change', { kind: 'cron', timezone: 'Europe/Berlin', cron: '30 9 * * 1-5' }, ['2026-03-30T07:30:00.000Z', '2026-03-31T07:30:00.000Z']],
    ['every 900 s from an anchor', { kind: 'interval', timezone: 'UTC', interval_seconds: 900, anchor_at: '2026-03-27T11:50:00Z' }, ['2026-03-27T12:05:00.000Z', '2026-03-27T12:20:00.000Z']],
    ['every month on the 31st falls on the last day of shorter months', { kind: 'calendar', timezone: 'UTC', calendar_unit: 'months', calendar_every: 1, anchor_at: '2026-01-31T08:00:00Z' }, ['2026-03-31T08:00:00.000Z', '2026-04-30T08:00:00.000Z']],
    ['every day from a start keeps 09:00 local across the change', { kind: 'calendar', timezone: 'Europe/Berlin', calendar_unit: 'days', calendar_every: 1, anchor_at: '2026-03-27T08:00:00Z' }, ['2026-03-28T08:00:00.000Z', '2026-03-29T07:00:00.000Z']],
    ['the run limit ends the list', { kind: 'interval', timezone: 'UTC', interval_seconds: 3600, anchor_at: '2026-03-27T12:00:00Z', max_runs: 1 }, ['2026-03-27T13:00:00.000Z']],
  ])('%s', (_name, schedule, expected) => {
    expect(nextRuns(validateSchedule(schedule), from, 2).map((ms) => new Date(ms).toISOString())).toEqual(expected);
  });

  test('day of month and day of week together match either, as cron has it', () => {
    const spec = parseCron('0 0 14 * 5');
    expect(spec.dayRestricted && spec.weekdayRestricted).toBe(true);
    const runs = nextRuns({ kind: 'cron', timezone: 'UTC', cron: '0 0 14 * 5' }, Date.parse('2026-03-10T00:00:00Z'), 3).map((ms) => new Date(ms).toISOString());
    expect(runs).toEqual(['2026-03-13T00:00:00.000Z', '2026-03-14T00:00:00.000Z', '2026-03-20T00:00:00.000Z']);
  });

  test('a local time skipped by the clock change moves past the gap', () => {
    expect(new Date(zonedInstant(2026, 3, 29, 2, 30, 'Europe/Berlin')).toISOString()).toBe('2026-03-29T01:30:00.000Z');
  });
});
