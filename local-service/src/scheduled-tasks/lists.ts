import { boolParam, decodeCursor, encodeCursor, intParam, objectBody } from '../chat/guard';
import { BadRequest, readJson, sendJson } from '../http';
import type { Router } from '../router';

import type { TaskAccess } from './access';
import { COUNT_CAP, type ScheduledTasks } from './tasks';

// The reads that page: the task list with its counts, a task's run history, and the state of chosen runs.

const PAGE_MAX = 100;

type Position = [number, string];
const isPosition = (value: unknown): value is Position => Array.isArray(value) && value.length === 2 && Number.isFinite(value[0]) && typeof value[1] === 'string';
const newerFirst = (a: Position, b: Position) => b[0] - a[0] || (a[1] < b[1] ? 1 : a[1] > b[1] ? -1 : 0);
const isBefore = (a: Position, b: Position) => newerFirst(a, b) > 0;

export function registerTaskListRoutes(router: Router, base: string, tasks: ScheduledTasks, { guard, canSee, taskOf }: TaskAccess): void {
  router.get(base, (ctx) => {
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

  router.post(`${base}/run_status`, async (ctx) => {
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

  router.get(`${base}/:taskId/runs`, (ctx) => {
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
}
