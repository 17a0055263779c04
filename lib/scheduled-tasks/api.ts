import { apiFetch, isFetchError, versionedPath, withQuery, type QueryParams } from '@/lib/api';

import type {
  CreateScheduledTaskBody,
  PreviewReply,
  RunNowReply,
  RunReference,
  RunStatusesReply,
  ScheduledTaskDetail,
  ScheduledTaskListFilter,
  ScheduledTaskListPage,
  ScheduledTaskOwner,
  ScheduledTaskPatch,
  ScheduledTaskRunsFilter,
  ScheduledTaskRunsPage,
  ScheduledTaskSchedule,
} from './types';

// The scheduled-tasks endpoints of a workspace. Ids go into paths URL-encoded.

export const SCHEDULED_TASKS_PAGE_SIZE = 50;
export const SCHEDULED_TASK_RUNS_PAGE_SIZE = 20;
/** Run now waits for the service to admit the run, which may take a while for an agent task. */
export const RUN_NOW_TIMEOUT_MS = 60000;
export const CREATION_CONFLICT_CODE = 'scheduled_task_creation_conflict';

const base = (workspaceId: string) => versionedPath(`/api/workspaces/${encodeURIComponent(workspaceId)}/scheduled_tasks`);
const taskPath = (workspaceId: string, taskId: string) => `${base(workspaceId)}/${encodeURIComponent(taskId)}`;

export interface ListRequest extends ScheduledTaskListFilter {
  after?: string | null;
}

export function listScheduledTasks(workspaceId: string, request: ListRequest = {}, signal?: AbortSignal): Promise<ScheduledTaskListPage> {
  const query: QueryParams = { limit: SCHEDULED_TASKS_PAGE_SIZE };
  if (request.after) query.after = request.after;
  if (request.channelId) query.channel_id = request.channelId;
  if (request.state) query.state = request.state;
  if (request.scope) query.scope = request.scope;
  return apiFetch<ScheduledTaskListPage>(withQuery(base(workspaceId), query), { signal }, normalizeListPage);
}

function normalizeListPage(page: ScheduledTaskListPage | undefined): ScheduledTaskListPage {
  return {
    ...page,
    tasks: Array.isArray(page?.tasks) ? page.tasks : [],
    hasMore: page?.hasMore === true,
    nextCursor: page?.nextCursor ?? null,
  };
}

export function getScheduledTask(workspaceId: string, taskId: string, signal?: AbortSignal): Promise<ScheduledTaskDetail> {
  return apiFetch<ScheduledTaskDetail>(taskPath(workspaceId, taskId), { signal });
}

export function createScheduledTask(workspaceId: string, body: CreateScheduledTaskBody, signal?: AbortSignal): Promise<ScheduledTaskDetail> {
  return apiFetch<ScheduledTaskDetail>(base(workspaceId), { method: 'POST', body, signal });
}

export function updateScheduledTask(workspaceId: string, taskId: string, generation: number, patch: ScheduledTaskPatch): Promise<ScheduledTaskDetail> {
  return apiFetch<ScheduledTaskDetail>(taskPath(workspaceId, taskId), { method: 'PATCH', body: { generation, ...patch } });
}

/** Nothing back means the task is gone. */
export function pauseScheduledTask(workspaceId: string, taskId: string): Promise<ScheduledTaskDetail | undefined> {
  return apiFetch<ScheduledTaskDetail | undefined>(`${taskPath(workspaceId, taskId)}/pause`, { method: 'POST' });
}

export function resumeScheduledTask(workspaceId: string, taskId: string): Promise<ScheduledTaskDetail> {
  return apiFetch<ScheduledTaskDetail>(`${taskPath(workspaceId, taskId)}/resume`, { method: 'POST' });
}

/** A task that is already gone counts as deleted. */
export async function deleteScheduledTask(workspaceId: string, taskId: string): Promise<void> {
  try {
    await apiFetch(taskPath(workspaceId, taskId), { method: 'DELETE' });
  } catch (error) {
    if (isFetchError(error) && error.statusCode === 404) return;
    throw error;
  }
}

export function runScheduledTaskNow(workspaceId: string, taskId: string): Promise<RunNowReply> {
  return apiFetch<RunNowReply>(`${taskPath(workspaceId, taskId)}/run_now`, { method: 'POST', timeout: RUN_NOW_TIMEOUT_MS });
}

export interface PreviewRequest {
  schedule: ScheduledTaskSchedule;
  /** For a task not created yet. */
  clientRequestId?: string;
  /** For an existing task. */
  taskId?: string;
  owner?: ScheduledTaskOwner | null;
}

export function previewScheduledTask(workspaceId: string, request: PreviewRequest, signal?: AbortSignal): Promise<PreviewReply> {
  return apiFetch<PreviewReply>(`${base(workspaceId)}/preview`, { method: 'POST', body: request, readOnly: true, signal }, (reply: PreviewReply | undefined) => ({
    nextRuns: Array.isArray(reply?.nextRuns) ? reply.nextRuns : [],
  }));
}

export interface RunsRequest extends ScheduledTaskRunsFilter {
  after?: string | null;
  limit?: number;
}

export function getScheduledTaskRuns(workspaceId: string, taskId: string, request: RunsRequest = {}, signal?: AbortSignal): Promise<ScheduledTaskRunsPage> {
  const query: QueryParams = { limit: request.limit ?? (request.inputId ? 1 : SCHEDULED_TASK_RUNS_PAGE_SIZE) };
  if (request.after) query.after = request.after;
  if (request.result) query.result = request.result;
  if (request.manual !== undefined && request.manual !== null) query.manual = request.manual;
  if (request.since) query.since = request.since;
  if (request.until) query.until = request.until;
  if (request.inputId) query.input_id = request.inputId;
  return apiFetch<ScheduledTaskRunsPage>(withQuery(`${taskPath(workspaceId, taskId)}/runs`, query), { signal }, (page: ScheduledTaskRunsPage | undefined) => ({
    runs: Array.isArray(page?.runs) ? page.runs : [],
    nextCursor: page?.nextCursor ?? null,
  }));
}

export function getScheduledRunStatuses(workspaceId: string, runs: RunReference[], signal?: AbortSignal): Promise<RunStatusesReply> {
  // The reply is keyed by input id: those keys are ids, never field names, so they stay as sent.
  return apiFetch<RunStatusesReply>(`${base(workspaceId)}/run_status`, { method: 'POST', body: { runs }, readOnly: true, signal }, (reply: RunStatusesReply | undefined) => ({
    runs: reply?.runs && typeof reply.runs === 'object' ? reply.runs : {},
  }));
}

export function moveScheduledTaskToChannel(workspaceId: string, taskId: string, channelId: string, generation: number): Promise<ScheduledTaskDetail> {
  return apiFetch<ScheduledTaskDetail>(`${taskPath(workspaceId, taskId)}/move_to_channel`, { method: 'POST', body: { channelId, generation } });
}
