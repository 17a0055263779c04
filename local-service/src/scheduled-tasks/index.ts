import { randomUUID } from 'node:crypto';

import type { Person } from '../auth/identity';
import { boolParam, decodeCursor, encodeCursor, intParam, objectBody, signedIn, type ChatContext } from '../chat/guard';
import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext } from '../router';
import type { ServiceContext } from '../server';

import { nextRuns, ScheduleError, validateSchedule, type Schedule } from './schedule';
import { seedScheduledTasks } from './seed';
import { COUNT_CAP, ScheduledTasks, type RunRecord, type Target, type TaskMessage, type TaskRecord } from './tasks';

// The scheduled-tasks API of the workspace (see README.md), its scheduler and its control routes.

const BASE = '/api/v1/workspaces/:workspaceId/scheduled_tasks';
const PAGE_MAX = 100;
const SCHEDULER_MS = 1000;
export const CREATION_CONFLICT = 'scheduled_task_creation_conflict';

type Position = [number, string];
const isPosition = (value: unknown): value is Position => Array.isArray(value) && value.length === 2 && Number.isFinite(value[0]) && typeof value[1] === 'string';
const newerFirst = (a: Position, b: Position) => b[0] - a[0] || (a[1] < b[1] ? 1 : a[1] > b[1] ? -1 : 0);
const isBefore = (a: Position, b: Position) => newerFirst(a, b) > 0;

// The same request whatever order its keys came in.
function canonical(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value && typeof value === 'object') {
    const entries = Object.entries(value as Record<string, unknown>).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${entries.map(([k, v]) => `${JSON.stringify(k)}:${canonical(v)}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

function checkTarget(raw: unknown): Target {
  const target = objectBody(raw);
  if (target.new_thread === true) return { new_thread: true };
  if (typeof target.channel_id !== 'string' || !target.channel_id) throw new BadRequest('A destination is required');
  if (typeof target.thread_query === 'string') {
    if (!target.thread_query.trim()) throw new BadRequest('Words to match are required');
    const window = target.thread_window;
    if (window != null && (typeof window !== 'number' || !(window > 0))) throw new BadRequest('thread_window is a number of seconds');
    return { channel_id: target.channel_id, thread_query: target.thread_query.trim(), thread_window: (window as number | null) ?? null };
  }
  const root = target.thread_root_id;
  if (root != null && (typeof root !== 'string' || !root)) throw new BadRequest('thread_root_id must be a message id');
  return { channel_id: target.channel_id, thread_root_id: (root as string | null) ?? null };
}

function checkMessage(raw: unknown): TaskMessage {
  const message = objectBody(raw);
  if (typeof message.text !== 'string') throw new BadRequest('The message text is required');
  const delivery = message.delivery ?? 'agent_output';
  if (delivery !== 'message_only' && delivery !== 'agent_output') throw new BadRequest('delivery must be message_only or agent_output');
  const contentIds = Array.isArray(message.content_ids) ? message.content_ids.filter((id): id is string => typeof id === 'string') : [];
  if (!message.text.trim() && contentIds.length === 0) throw new BadRequest('The message needs text or an attachment');
  if (message.remote && Buffer.byteLength(message.text, 'utf8') > 16384) throw new BadRequest('Remote coding prompts are limited to 16 KiB. Shorten the message before saving.');
  const kind = message.kind === 'message' || message.kind === 'task' ? message.kind : delivery === 'message_only' ? 'message' : 'task';
  return {
    text: message.text,
    delivery,
    kind,
    content_ids: contentIds,
    remote: (message.remote as Record<string, unknown> | null) ?? null,
    model: typeof message.model === 'string' ? message.model : null,
    publish_instruction: message.publish_instruction === true,
    share_session: message.share_session === true,
  };
}

function checkName(raw: unknown): string {
  if (raw == null) return '';
  if (typeof raw !== 'string') throw new BadRequest('name must be text');
  if (raw.length > 200) throw new BadRequest('A task name has at most 200 characters');
  return raw;
}

function scheduleOf(raw: unknown): Schedule {
  try {
    return validateSchedule(raw);
  } catch (error) {
    if (error instanceof ScheduleError) throw new BadRequest(error.message);
    throw error;
  }
}

export function registerScheduledTaskRoutes(context: ServiceContext, chat: ChatContext): ScheduledTasks {
  const { router, state } = context;
  const tasks = new ScheduledTasks(chat);
  // The next create makes its task and then loses its answer.
  let loseNextCreate: 'drop' | '502' | null = null;
  // Tests may hold the clock-driven scheduler and run tasks only through the tick control.
  let schedulerRunning = true;

  state.onReset(() => {
    tasks.tasks.clear();
    loseNextCreate = null;
    schedulerRunning = true;
    seedScheduledTasks(tasks, chat);
  });

  const timer = setInterval(() => {
    if (schedulerRunning) tasks.tick();
  }, SCHEDULER_MS);
  timer.unref();
  context.router.get('/__local/scheduled-tasks', ({ res }) => sendJson(res, 200, { tasks: [...tasks.tasks.values()].map((t) => tasks.toWire(t)) }));
  router.post('/__local/scheduled-tasks/tick', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const at = typeof body.at === 'string' ? Date.parse(body.at) : Date.now() + 61000;
    if (!Number.isFinite(at)) throw new BadRequest('at must be a date and time');
    sendJson(res, 200, { ran: tasks.tick(at) });
  });
  router.post('/__local/scheduled-tasks/scheduler', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    if (typeof body.running !== 'boolean') throw new BadRequest('running must be true or false');
    schedulerRunning = body.running;
    sendJson(res, 200, { running: schedulerRunning });
  });
  router.post('/__local/scheduled-tasks/lose-next-create', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    loseNextCreate = body.mode === '502' ? '502' : 'drop';
    sendJson(res, 200, { mode: loseNextCreate });
  });

  const guard = (ctx: RouteContext): Person | undefined => {
    const person = signedIn(chat, ctx);
    if (!person) return undefined;
    if (ctx.params.workspaceId !== chat.store().workspaceId) {
      sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
      return undefined;
    }
    return person;
  };

  const canSee = (task: TaskRecord, userId: string): boolean => {
    if (task.owner) {
      const room = chat.store().rooms.get(task.owner.id);
      return !!room && chat.store().isMember(room, userId);
    }
    return task.created_by === userId;
  };

  const taskOf = (ctx: RouteContext, person: Person): TaskRecord | undefined => {
    const task = tasks.tasks.get(ctx.params.taskId ?? '');
    if (!task || !canSee(task, person.userId)) {
      sendError(ctx.res, 404, { error: 'This task was not found.', code: 'not_found' });
      return undefined;
    }
    return task;
  };

  // A change names the generation it was made from: one made from a stale copy is refused.
  const changeOf = async (ctx: RouteContext) => {
    const person = guard(ctx);
    const task = person && taskOf(ctx, person);
    if (!person || !task) return undefined;
    const body = objectBody(await readJson(ctx.req));
    if (body.generation !== task.generation) {
      sendError(ctx.res, 409, { error: 'This task was changed elsewhere.', code: 'generation_conflict' });
      return undefined;
    }
    return { person, task, body };
  };

  const checkRoom = (target: Target, person: Person) => {
    if ('new_thread' in target) return;
    const room = chat.store().rooms.get(target.channel_id);
    if (!room || !chat.store().isMember(room, person.userId)) throw new BadRequest('You cannot post in this destination.');
  };

  const checkOwner = (raw: unknown, person: Person): TaskRecord['owner'] => {
    if (raw == null) return null;
    const owner = objectBody(raw);
    if (owner.type !== 'channel' || typeof owner.id !== 'string') throw new BadRequest('owner must be { type: "channel", id }');
    const room = chat.store().rooms.get(owner.id);
    if (!room || room.kind !== 'CHANNEL' || !chat.store().isMember(room, person.userId)) throw new BadRequest('Only a channel you are in can own a task.');
    return { type: 'channel', id: owner.id };
  };

  const send = (ctx: RouteContext, status: number, task: TaskRecord) => sendJson(ctx.res, status, { task: tasks.toWire(task) });

  router.get(BASE, (ctx) => {
    const person = guard(ctx);
    if (!person) return;
    const q = ctx.url.searchParams;
    const limit = intParam(q.get('limit'), 50, 1, PAGE_MAX, 'limit');
    const channelId = q.get('channel_id') || null;
    const stateFilter = q.get('state') || null;
    if (stateFilter && stateFilter !== 'active' && stateFilter !== 'paused') throw new BadRequest('state must be active or paused');
    const scope = q.get('scope') || null;
    if (scope && scope !== 'channel_account') throw new BadRequest('scope must be channel_account');
    const after = decodeCursor(q.get('after'), isPosition);
    const listed = [...tasks.tasks.values()].filter((task) => {
      if (!canSee(task, person.userId)) return false;
      const channel = 'channel_id' in task.target ? task.target.channel_id : null;
      if (scope === 'channel_account') return !!task.owner && (!channelId || channel === channelId || task.owner.id === channelId);
      if (channelId) return channel === channelId;
      return !task.owner;
    });
    const counts = { active: 0, paused: 0 };
    for (const task of listed) counts[task.state] += 1;
    const rows = listed
      .filter((task) => !stateFilter || task.state === stateFilter)
      .map((task) => ({ task, at: [task.created_at, task.task_id] as Position }))
      .sort((a, b) => newerFirst(a.at, b.at));
    const rest = after ? rows.filter((row) => isBefore(row.at, after)) : rows;
    const page = rest.slice(0, limit);
    const hasMore = rest.length > page.length;
    sendJson(ctx.res, 200, {
      tasks: page.map((row) => tasks.toWire(row.task)),
      has_more: hasMore,
      next_cursor: hasMore ? encodeCursor(page[page.length - 1].at) : null,
      ...(after ? {} : { counts: { active: Math.min(COUNT_CAP, counts.active), paused: Math.min(COUNT_CAP, counts.paused) } }),
    });
  });

  router.post(BASE, async (ctx) => {
    const person = guard(ctx);
    if (!person) return;
    const body = objectBody(await readJson(ctx.req));
    const requestId = body.client_request_id;
    if (typeof requestId !== 'string' || !requestId) throw new BadRequest('client_request_id is required');
    const { client_request_id: _id, ...asked } = body;
    const fingerprint = canonical(asked);
    const earlier = [...tasks.tasks.values()].find((task) => task.request?.id === requestId && task.created_by === person.userId);
    if (earlier) {
      // The same request again answers with the task it made; another request under a used id is refused.
      if (earlier.request?.body === fingerprint) send(ctx, 200, earlier);
      else sendError(ctx.res, 409, { error: 'This creation request has already been used.', code: CREATION_CONFLICT });
      return;
    }
    const target = checkTarget(body.target);
    checkRoom(target, person);
    const now = Date.now();
    const task: TaskRecord = {
      task_id: randomUUID(),
      workspace_id: chat.store().workspaceId,
      version: 1,
      generation: 1,
      name: checkName(body.name),
      owner: checkOwner(body.owner, person),
      target,
      message: checkMessage(body.message),
      schedule: scheduleOf(body.schedule),
      state: body.active === false ? 'paused' : 'active',
      scheduled_runs: 0,
      created_at: now,
      created_by: person.userId,
      next_run_at: null,
      runs: [],
      request: { id: requestId, body: fingerprint },
    };
    tasks.plan(task, now);
    tasks.tasks.set(task.task_id, task);
    const lose = loseNextCreate;
    loseNextCreate = null;
    if (lose === 'drop') {
      ctx.res.destroy();
      return;
    }
    if (lose === '502') {
      sendError(ctx.res, 502, { error: 'Bad gateway', code: 'bad_gateway' });
      return;
    }
    send(ctx, 201, task);
  });

  router.post(`${BASE}/preview`, async (ctx) => {
    const person = guard(ctx);
    if (!person) return;
    const body = objectBody(await readJson(ctx.req));
    const schedule = scheduleOf(body.schedule);
    const existing = typeof body.task_id === 'string' ? tasks.tasks.get(body.task_id) : undefined;
    const runs = existing && canSee(existing, person.userId) ? existing.scheduled_runs : 0;
    const from = Date.now();
    sendJson(ctx.res, 200, { next_runs: nextRuns(schedule, from, 5, runs).map((ms) => new Date(ms).toISOString()) });
  });

  router.post(`${BASE}/run_status`, async (ctx) => {
    const person = guard(ctx);
    if (!person) return;
    const body = objectBody(await readJson(ctx.req));
    const refs = Array.isArray(body.runs) ? body.runs : [];
    const out: Record<string, unknown> = {};
    for (const raw of refs.slice(0, 200)) {
      const ref = objectBody(raw);
      const task = typeof ref.task_id === 'string' ? tasks.tasks.get(ref.task_id) : undefined;
      if (!task || !canSee(task, person.userId) || typeof ref.input_id !== 'string') continue;
      tasks.settle(task);
      const run = task.runs.find((r) => r.inputId === ref.input_id);
      if (!run) continue;
      const wire = tasks.runToWire(run);
      out[ref.input_id] = {
        delivery_status: wire.delivery_status,
        run_state: wire.run_state,
        message_id: wire.message_id,
        published_message_id: wire.published_message_id,
        outcome: wire.outcome,
      };
    }
    sendJson(ctx.res, 200, { runs: out });
  });

  router.get(`${BASE}/:taskId`, (ctx) => {
    const person = guard(ctx);
    const task = person && taskOf(ctx, person);
    if (task) send(ctx, 200, task);
  });

  router.add('PATCH', `${BASE}/:taskId`, async (ctx) => {
    const change = await changeOf(ctx);
    if (!change) return;
    const { person, task, body } = change;
    const target = body.target !== undefined ? checkTarget(body.target) : task.target;
    if (body.target !== undefined) checkRoom(target, person);
    const next = {
      name: body.name !== undefined ? checkName(body.name) : task.name,
      owner: body.owner !== undefined ? checkOwner(body.owner, person) : task.owner,
      target,
      message: body.message !== undefined ? checkMessage(body.message) : task.message,
      schedule: body.schedule !== undefined ? scheduleOf(body.schedule) : task.schedule,
    };
    if (next.schedule.max_runs != null && next.schedule.max_runs !== task.schedule.max_runs && next.schedule.max_runs <= task.scheduled_runs) {
      throw new BadRequest('The run limit must be above the runs already posted.');
    }
    Object.assign(task, next);
    task.generation += 1;
    tasks.touch(task);
    tasks.plan(task);
    send(ctx, 200, task);
  });

  router.delete(`${BASE}/:taskId`, (ctx) => {
    const person = guard(ctx);
    const task = person && taskOf(ctx, person);
    if (!task) return;
    tasks.tasks.delete(task.task_id);
    sendEmpty(ctx.res);
  });

  for (const action of ['pause', 'resume'] as const) {
    router.post(`${BASE}/:taskId/${action}`, (ctx) => {
      const person = guard(ctx);
      const task = person && taskOf(ctx, person);
      if (!task) return;
      const wanted = action === 'pause' ? 'paused' : 'active';
      if (task.state !== wanted) {
        task.state = wanted;
        tasks.touch(task);
        if (wanted === 'active') tasks.plan(task);
      }
      send(ctx, 200, task);
    });
  }

  router.post(`${BASE}/:taskId/run_now`, (ctx) => {
    const person = guard(ctx);
    const task = person && taskOf(ctx, person);
    if (!task) return;
    if (task.state !== 'active') {
      sendError(ctx.res, 409, { error: 'This task is paused.', code: 'task_paused' });
      return;
    }
    if (tasks.busy(task)) {
      sendError(ctx.res, 409, { error: 'This task is already running.', code: 'task_busy' });
      return;
    }
    const run: RunRecord = tasks.run(task, true);
    sendJson(ctx.res, 200, { result: 'done', run: tasks.runToWire(run), task: tasks.toWire(task) });
  });

  router.get(`${BASE}/:taskId/runs`, (ctx) => {
    const person = guard(ctx);
    const task = person && taskOf(ctx, person);
    if (!task) return;
    tasks.settle(task);
    const q = ctx.url.searchParams;
    const limit = intParam(q.get('limit'), 20, 1, PAGE_MAX, 'limit');
    const result = q.get('result') || null;
    if (result && !['succeeded', 'failed', 'skipped'].includes(result)) throw new BadRequest('result must be succeeded, failed or skipped');
    const manual = boolParam(q.get('manual'), 'manual');
    const time = (name: string) => {
      const value = q.get(name);
      if (!value) return undefined;
      const ms = Date.parse(value);
      if (!Number.isFinite(ms)) throw new BadRequest(`${name} must be a date and time`);
      return ms;
    };
    const since = time('since');
    const until = time('until');
    const inputId = q.get('input_id') || null;
    const after = decodeCursor(q.get('after'), (v): v is number => Number.isInteger(v));
    const rows = task.runs
      .map((run, index) => ({ run, index, wire: tasks.runToWire(run) }))
      .filter(({ run, index, wire }) => {
        if (after !== undefined && index >= after) return false;
        if (result && wire.result !== result) return false;
        if (manual !== undefined && run.manual !== manual) return false;
        if (since !== undefined && run.at < since) return false;
        if (until !== undefined && run.at >= until) return false;
        return !inputId || run.inputId === inputId;
      })
      .reverse();
    const page = rows.slice(0, limit);
    const more = rows.length > page.length;
    sendJson(ctx.res, 200, { runs: page.map((row) => row.wire), next_cursor: more ? encodeCursor(page[page.length - 1].index) : null });
  });

  router.post(`${BASE}/:taskId/move_to_channel`, async (ctx) => {
    const change = await changeOf(ctx);
    if (!change) return;
    const { person, task, body } = change;
    task.owner = checkOwner({ type: 'channel', id: body.channel_id }, person);
    task.generation += 1;
    tasks.touch(task);
    send(ctx, 200, task);
  });

  return tasks;
}

