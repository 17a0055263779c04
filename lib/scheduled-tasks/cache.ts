import type { InfiniteData, QueryClient, QueryKey } from '@tanstack/react-query';
import isEqual from 'lodash/isEqual';

import { ScheduledTaskQueryKeys } from './keys';
import {
  TASK_COUNT_CAP,
  taskStateOf,
  type RunStatusesReply,
  type ScheduledTask,
  type ScheduledTaskDetail,
  type ScheduledTaskListPage,
  type ScheduledTaskState,
  type TaskCounts,
} from './types';

// The only code that knows the cached shapes of task lists (infinite pages) and task details. A reply is merged
// only when it is newer than every cached copy, so replies that overtake each other never roll a task back.

type ListData = InfiniteData<ScheduledTaskListPage, unknown>;

function channelOf(task: ScheduledTask): string | undefined {
  return task.target && 'channelId' in task.target ? (task.target.channelId ?? undefined) : undefined;
}

function listEntries(client: QueryClient, workspaceId: string): [QueryKey, ListData | undefined][] {
  return client.getQueriesData<ListData>({ queryKey: ScheduledTaskQueryKeys.lists(workspaceId) });
}

function listHolds(data: ListData | undefined, taskId: string): boolean {
  return !!data?.pages?.some((page) => page.tasks.some((task) => task.taskId === taskId));
}

/** The cached copies of a task: its detail and every row of every list. */
export function cachedCopies(client: QueryClient, workspaceId: string, taskId: string): ScheduledTask[] {
  const copies: ScheduledTask[] = [];
  const detail = client.getQueryData<ScheduledTaskDetail>(ScheduledTaskQueryKeys.detail(workspaceId, taskId));
  if (detail?.task) copies.push(detail.task);
  for (const [, data] of listEntries(client, workspaceId)) {
    for (const page of data?.pages ?? []) for (const task of page.tasks) if (task.taskId === taskId) copies.push(task);
  }
  return copies;
}

/** The newest known copy of a task, by version. */
export function newestCachedTask(client: QueryClient, workspaceId: string, taskId: string): ScheduledTask | undefined {
  let newest: ScheduledTask | undefined;
  for (const copy of cachedCopies(client, workspaceId, taskId)) if (!newest || copy.version > newest.version) newest = copy;
  return newest;
}

/**
 * Moves one task between the counts. Nothing moves when the old state's count stands at the cap: the true count
 * is unknown there, and neither side may pass the cap.
 */
export function moveCount(counts: TaskCounts, from: ScheduledTaskState | null, to: ScheduledTaskState | null): TaskCounts {
  if (from === to) return counts;
  if (from && counts[from] >= TASK_COUNT_CAP) return counts;
  const next = { ...counts };
  if (from) next[from] = Math.max(0, next[from] - 1);
  if (to) next[to] = Math.min(TASK_COUNT_CAP, next[to] + 1);
  return next;
}

function withCounts(data: ListData, from: ScheduledTaskState | null, to: ScheduledTaskState | null): ListData {
  const [first, ...rest] = data.pages;
  if (!first?.counts) return data;
  const counts = moveCount(first.counts, from, to);
  return counts === first.counts ? data : { ...data, pages: [{ ...first, counts }, ...rest] };
}

export interface MergeOutcome {
  /** False when a cached copy was as new or newer. */
  applied: boolean;
  /** The lists should be refetched. */
  invalidate: boolean;
}

export interface MergeOptions {
  /** A background re-read: lists are refetched only when the cached copy differed. */
  background?: boolean;
}

/** Writes a task reply into every cached list and its detail (see the module note). */
export async function mergeTaskReply(client: QueryClient, workspaceId: string, task: ScheduledTask, options: MergeOptions = {}): Promise<MergeOutcome> {
  const copies = cachedCopies(client, workspaceId, task.taskId);
  if (copies.some((copy) => copy.version >= task.version)) return { applied: false, invalidate: false };
  const previous = copies.length ? copies.reduce((a, b) => (b.version > a.version ? b : a)) : undefined;

  // A list fetch still running would overwrite this reply with an older page.
  const listsKey = ScheduledTaskQueryKeys.lists(workspaceId);
  const fetching = client.isFetching({ queryKey: listsKey }) > 0;
  if (fetching) await client.cancelQueries({ queryKey: listsKey });

  let inAnyList = false;
  for (const [key, data] of listEntries(client, workspaceId)) {
    if (!data?.pages || !listHolds(data, task.taskId)) continue;
    inAnyList = true;
    const old = data.pages.flatMap((page) => page.tasks).find((row) => row.taskId === task.taskId);
    let next: ListData = { ...data, pages: data.pages.map((page) => ({ ...page, tasks: page.tasks.map((row) => (row.taskId === task.taskId ? task : row)) })) };
    if (old) next = withCounts(next, taskStateOf(old), taskStateOf(task));
    client.setQueryData(key, next);
  }
  const detailKey = ScheduledTaskQueryKeys.detail(workspaceId, task.taskId);
  if (client.getQueryData(detailKey) !== undefined || !options.background) client.setQueryData<ScheduledTaskDetail>(detailKey, { task });

  const stateChanged = !!previous && taskStateOf(previous) !== taskStateOf(task);
  const channelChanged = !!previous && channelOf(previous) !== channelOf(task);
  const differs = !previous || !isEqual(stripVersion(previous), stripVersion(task));
  const invalidate = options.background ? differs && (fetching || !inAnyList || stateChanged || channelChanged) : fetching || !inAnyList || stateChanged || channelChanged;
  if (invalidate) await client.invalidateQueries({ queryKey: listsKey });
  return { applied: true, invalidate };
}

function stripVersion(task: ScheduledTask): Omit<ScheduledTask, 'version'> {
  const { version: _version, ...rest } = task;
  return rest;
}

/** Drops a task everywhere: deleted, answered 404, or a pause that came back empty. */
export function removeTaskFromCache(client: QueryClient, workspaceId: string, taskId: string): void {
  for (const [key, data] of listEntries(client, workspaceId)) {
    if (!data?.pages || !listHolds(data, taskId)) continue;
    const old = data.pages.flatMap((page) => page.tasks).find((row) => row.taskId === taskId);
    let next: ListData = { ...data, pages: data.pages.map((page) => ({ ...page, tasks: page.tasks.filter((row) => row.taskId !== taskId) })) };
    if (old) next = withCounts(next, taskStateOf(old), null);
    client.setQueryData(key, next);
  }
  client.removeQueries({ queryKey: ScheduledTaskQueryKeys.detail(workspaceId, taskId), exact: true });
  client.removeQueries({ queryKey: ScheduledTaskQueryKeys.runsAll(workspaceId, taskId) });
}

/** Folds fresh run statuses into the `last` of every cached task whose latest run they describe. */
export function mergeRunStatuses(client: QueryClient, workspaceId: string, reply: RunStatusesReply): void {
  const statuses = reply.runs ?? {};
  if (!Object.keys(statuses).length) return;
  const apply = (task: ScheduledTask): ScheduledTask => {
    const inputId = task.last?.run?.inputId;
    const status = inputId ? statuses[inputId] : undefined;
    if (!task.last || !status) return task;
    const last = { ...task.last, ...status };
    return isEqual(last, task.last) ? task : { ...task, last };
  };
  for (const [key, data] of listEntries(client, workspaceId)) {
    if (!data?.pages) continue;
    let changed = false;
    const pages = data.pages.map((page) => {
      const tasks = page.tasks.map((task) => {
        const next = apply(task);
        if (next !== task) changed = true;
        return next;
      });
      return { ...page, tasks };
    });
    if (changed) client.setQueryData(key, { ...data, pages });
  }
  for (const [key, data] of client.getQueriesData<ScheduledTaskDetail>({ queryKey: ['scheduledTasks', 'detail', workspaceId] })) {
    // Run pages live under the detail key too; only details hold a task.
    if (!data || !('task' in data) || !data.task) continue;
    const next = apply(data.task);
    if (next !== data.task) client.setQueryData(key, { ...data, task: next });
  }
}
