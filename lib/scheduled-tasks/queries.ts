import { useInfiniteQuery, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useMemo } from 'react';

import { isFetchError } from '@/lib/api';
import { RQ_NON_PERSISTED_GC_TIME_MS, shouldRetryQuery } from '@/lib/query';

import { getScheduledRunStatuses, getScheduledTask, getScheduledTaskRuns, listScheduledTasks } from './api';
import { mergeRunStatuses } from './cache';
import { ScheduledTaskQueryKeys } from './keys';
import type { RunReference, ScheduledTask, ScheduledTaskListFilter, ScheduledTaskListPage, ScheduledTaskRun, ScheduledTaskRunsFilter, ScheduledTaskRunsPage } from './types';

export const SCHEDULED_TASKS_STALE_TIME_MS = 30000;
export const SCHEDULED_TASKS_GC_TIME_MS = RQ_NON_PERSISTED_GC_TIME_MS;
/** How often pending deliveries of the shown tasks are read again. */
export const RUN_STATUS_INTERVAL_MS = 10000;
/** The same in a task's run tab. */
export const RUN_STATUS_POLL_MS = 5000;
/** A run asked for by its input: pages of one run, at most this many. */
export const RUN_BY_INPUT_MAX_PAGES = 4;
/** A notification comes after its run: the run is looked for up to an hour past the notification. */
export const RUN_BY_INPUT_WINDOW_MS = 3600000;

/** A task the user may no longer see: deleted, or access withdrawn. */
export function isTaskRefusal(error: unknown): boolean {
  return isFetchError(error) && (error.statusCode === 403 || error.statusCode === 404);
}

export interface UseScheduledTasksOptions {
  enabled?: boolean;
}

/** One listing of a workspace's tasks, fifty a page, paged while the service says there is more. */
export function useScheduledTasks(workspaceId: string | null | undefined, filter: ScheduledTaskListFilter = {}, options: UseScheduledTasksOptions = {}) {
  const { channelId = null, state = null, scope = null } = filter;
  return useInfiniteQuery({
    queryKey: ScheduledTaskQueryKeys.list(workspaceId ?? '', { channelId, state, scope }),
    queryFn: ({ pageParam, signal }) => listScheduledTasks(workspaceId ?? '', { after: pageParam, channelId, state, scope }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (page: ScheduledTaskListPage) => (page.hasMore && page.nextCursor ? page.nextCursor : undefined),
    enabled: (options.enabled ?? true) && !!workspaceId,
    staleTime: SCHEDULED_TASKS_STALE_TIME_MS,
    gcTime: SCHEDULED_TASKS_GC_TIME_MS,
    meta: { persist: false },
  });
}

export interface UseScheduledTaskOptions {
  staleTime?: number;
  /** A 403 or 404 is final: no retry, no refetch. */
  stopOnRefusal?: boolean;
  enabled?: boolean;
}

export function scheduledTaskQueryOptions(workspaceId: string, taskId: string, options: UseScheduledTaskOptions = {}) {
  const { staleTime = SCHEDULED_TASKS_STALE_TIME_MS, stopOnRefusal = false } = options;
  const refused = (error: unknown) => stopOnRefusal && isTaskRefusal(error);
  return {
    queryKey: ScheduledTaskQueryKeys.detail(workspaceId, taskId),
    queryFn: ({ signal }: { signal: AbortSignal }) => getScheduledTask(workspaceId, taskId, signal),
    staleTime,
    gcTime: SCHEDULED_TASKS_GC_TIME_MS,
    meta: { persist: false },
    retry: (failureCount: number, error: unknown) => !refused(error) && shouldRetryQuery(failureCount, error),
    refetchOnMount: (query: { state: { error: unknown } }) => !refused(query.state.error),
    refetchOnWindowFocus: (query: { state: { error: unknown } }) => !refused(query.state.error),
    refetchOnReconnect: (query: { state: { error: unknown } }) => !refused(query.state.error),
  };
}

export function useScheduledTask(workspaceId: string | null | undefined, taskId: string | null | undefined, options: UseScheduledTaskOptions = {}) {
  const client = useQueryClient();
  const base = scheduledTaskQueryOptions(workspaceId ?? '', taskId ?? '', options);
  // A failed query without data is fetched again by every new screen unless told not to.
  const refusedBefore = !!options.stopOnRefusal && isTaskRefusal(client.getQueryState(base.queryKey)?.error);
  const query = useQuery({ ...base, retryOnMount: !refusedBefore, enabled: (options.enabled ?? true) && !!workspaceId && !!taskId });
  return { ...query, task: query.data?.task, isRefused: isTaskRefusal(query.error) };
}

/** The run history of a task, twenty a page. */
export function useScheduledTaskRuns(workspaceId: string | null | undefined, taskId: string | null | undefined, filter: ScheduledTaskRunsFilter = {}, enabled = true) {
  return useInfiniteQuery({
    queryKey: ScheduledTaskQueryKeys.runs(workspaceId ?? '', taskId ?? '', filter),
    queryFn: ({ pageParam, signal }) => getScheduledTaskRuns(workspaceId ?? '', taskId ?? '', { ...filter, after: pageParam }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (page: ScheduledTaskRunsPage) => page.nextCursor || undefined,
    enabled: enabled && !!workspaceId && !!taskId,
    staleTime: SCHEDULED_TASKS_STALE_TIME_MS,
    gcTime: SCHEDULED_TASKS_GC_TIME_MS,
    meta: { persist: false },
  });
}

/** The time one past `at`, cut to whole milliseconds: the run at `at` is the newest one before it. */
export function untilJustAfter(at: string): string | undefined {
  const ms = Date.parse(at);
  return Number.isFinite(ms) ? new Date(Math.floor(ms) + 1).toISOString() : undefined;
}

const runAtKey = (workspaceId: string, taskId: string, at: string) => ScheduledTaskQueryKeys.runAt(workspaceId, taskId, untilJustAfter(at) ?? at);

export async function fetchRunAt(workspaceId: string, taskId: string, at: string, signal?: AbortSignal): Promise<ScheduledTaskRun | null> {
  const until = untilJustAfter(at);
  if (!until) return null;
  const page = await getScheduledTaskRuns(workspaceId, taskId, { until, limit: 1 }, signal);
  return page.runs[0] ?? null;
}

/** One run of a task by its time (the run history's `scheduledRunAt`). */
export function useScheduledTaskRun(workspaceId: string | null | undefined, taskId: string | null | undefined, at: string | null | undefined) {
  return useQuery({
    queryKey: runAtKey(workspaceId ?? '', taskId ?? '', at ?? ''),
    queryFn: ({ signal }) => fetchRunAt(workspaceId ?? '', taskId ?? '', at ?? '', signal),
    enabled: !!workspaceId && !!taskId && !!at && !!untilJustAfter(at),
    staleTime: SCHEDULED_TASKS_STALE_TIME_MS,
    gcTime: SCHEDULED_TASKS_GC_TIME_MS,
    meta: { persist: false },
  });
}

/**
 * The run of a notification: pages of one run for that input up to an hour after the notification, at most four,
 * stopping at the first page that has it. The run found is also cached under its time.
 */
export async function fetchRunByInput(
  client: QueryClient,
  workspaceId: string,
  taskId: string,
  inputId: string,
  notifiedAt: string | null | undefined,
  signal?: AbortSignal,
): Promise<ScheduledTaskRun | null> {
  const notified = notifiedAt ? Date.parse(notifiedAt) : NaN;
  const until = Number.isFinite(notified) ? new Date(notified + RUN_BY_INPUT_WINDOW_MS).toISOString() : undefined;
  let after: string | null = null;
  for (let page = 0; page < RUN_BY_INPUT_MAX_PAGES; page++) {
    const reply = await getScheduledTaskRuns(workspaceId, taskId, { inputId, until, after, limit: 1 }, signal);
    const run = reply.runs[0];
    if (run) {
      client.setQueryData(runAtKey(workspaceId, taskId, run.at), run);
      return run;
    }
    if (!reply.nextCursor) break;
    after = reply.nextCursor;
  }
  return null;
}

export function useScheduledTaskRunByInput(
  workspaceId: string | null | undefined,
  taskId: string | null | undefined,
  inputId: string | null | undefined,
  notifiedAt: string | null | undefined,
) {
  const client = useQueryClient();
  return useQuery({
    queryKey: ScheduledTaskQueryKeys.runs(workspaceId ?? '', taskId ?? '', { inputId, until: notifiedAt ?? null }),
    queryFn: ({ signal }) => fetchRunByInput(client, workspaceId ?? '', taskId ?? '', inputId ?? '', notifiedAt, signal),
    enabled: !!workspaceId && !!taskId && !!inputId,
    staleTime: SCHEDULED_TASKS_STALE_TIME_MS,
    gcTime: SCHEDULED_TASKS_GC_TIME_MS,
    meta: { persist: false },
  });
}

/** The runs among these tasks whose delivery is still pending. */
export function pendingRunReferences(tasks: readonly ScheduledTask[]): RunReference[] {
  const refs: RunReference[] = [];
  const seen = new Set<string>();
  for (const task of tasks) {
    const inputId = task.last?.run?.inputId;
    if (!inputId || task.last?.deliveryStatus !== 'pending' || seen.has(inputId)) continue;
    seen.add(inputId);
    refs.push({ taskId: task.taskId, inputId });
  }
  return refs.sort((a, b) => a.inputId.localeCompare(b.inputId));
}

/**
 * Re-reads, together, the pending deliveries of the shown tasks and folds them into the cached tasks. `pages` are
 * the task lists on screen (or one task in its run tab with `RUN_STATUS_POLL_MS`).
 */
export function useScheduledRunStatuses(workspaceId: string | null | undefined, pages: readonly (readonly ScheduledTask[])[], interval = RUN_STATUS_INTERVAL_MS) {
  const client = useQueryClient();
  const refs = useMemo(() => pendingRunReferences(pages.flat()), [pages]);
  const query = useQuery({
    queryKey: [...ScheduledTaskQueryKeys.runStatus(workspaceId ?? ''), refs] as const,
    queryFn: ({ signal }) => getScheduledRunStatuses(workspaceId ?? '', refs, signal),
    enabled: !!workspaceId && refs.length > 0,
    refetchInterval: interval,
    staleTime: 0,
    gcTime: 0,
    retry: false,
    meta: { persist: false },
  });
  const data = query.data;
  useEffect(() => {
    if (data && workspaceId) mergeRunStatuses(client, workspaceId, data);
  }, [client, data, workspaceId]);
  return query;
}
