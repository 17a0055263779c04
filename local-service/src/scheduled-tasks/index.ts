import { randomUUID } from 'node:crypto';

import { objectBody, type ChatContext } from '../chat/guard';
import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext } from '../router';
import type { ServiceContext } from '../server';

import { taskAccess } from './access';
import { registerTaskListRoutes } from './lists';
import { canonical, checkMessage, checkName, checkSchedule, checkTarget } from './requests';
import { nextRuns } from './schedule';
import { seedScheduledTasks } from './seed';
import { ScheduledTasks, type RunRecord, type TaskRecord } from './tasks';

// The scheduled-tasks API of the workspace (see README.md), its scheduler and its control routes; who may reach a
// task is in access.ts, the paged reads in lists.ts.

const BASE = '/api/v1/workspaces/:workspaceId/scheduled_tasks';
const SCHEDULER_MS = 1000;
export const CREATION_CONFLICT = 'scheduled_task_creation_conflict';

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

  const access = taskAccess(chat, tasks);
  const { guard, canSee, taskOf, changeOf, checkRoom, checkOwner } = access;

  const send = (ctx: RouteContext, status: number, task: TaskRecord) => sendJson(ctx.res, status, { task: tasks.toWire(task) });

  registerTaskListRoutes(router, BASE, tasks, access);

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
      schedule: checkSchedule(body.schedule),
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
    const schedule = checkSchedule(body.schedule);
    const existing = typeof body.task_id === 'string' ? tasks.tasks.get(body.task_id) : undefined;
    const runs = existing && canSee(existing, person.userId) ? existing.scheduled_runs : 0;
    const from = Date.now();
    sendJson(ctx.res, 200, { next_runs: nextRuns(schedule, from, 5, runs).map((ms) => new Date(ms).toISOString()) });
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
      schedule: body.schedule !== undefined ? checkSchedule(body.schedule) : task.schedule,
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

