import type { ScheduledTaskListFilter, ScheduledTaskRunsFilter } from './types';

// Query and mutation keys. A list key carries its filter only when one is set, so the unfiltered list of a
// workspace is one key wherever it is read.

function listFilter(filter: ScheduledTaskListFilter | undefined): ScheduledTaskListFilter | undefined {
  if (!filter) return undefined;
  const kept: ScheduledTaskListFilter = {};
  if (filter.channelId) kept.channelId = filter.channelId;
  if (filter.state) kept.state = filter.state;
  if (filter.scope) kept.scope = filter.scope;
  return Object.keys(kept).length ? kept : undefined;
}

export const ScheduledTaskQueryKeys = {
  all: ['scheduledTasks'] as const,
  lists: (workspaceId: string) => ['scheduledTasks', 'list', workspaceId] as const,
  list: (workspaceId: string, filter?: ScheduledTaskListFilter) => {
    const kept = listFilter(filter);
    return kept ? (['scheduledTasks', 'list', workspaceId, kept] as const) : (['scheduledTasks', 'list', workspaceId] as const);
  },
  detail: (workspaceId: string, taskId: string) => ['scheduledTasks', 'detail', workspaceId, taskId] as const,
  runsAll: (workspaceId: string, taskId: string) => ['scheduledTasks', 'detail', workspaceId, taskId, 'runs'] as const,
  runs: (workspaceId: string, taskId: string, filter: ScheduledTaskRunsFilter = {}) =>
    ['scheduledTasks', 'detail', workspaceId, taskId, 'runs', filter] as const,
  /** One run by its time. */
  runAt: (workspaceId: string, taskId: string, at: string) => ['scheduledTasks', 'detail', workspaceId, taskId, 'runs', { at }] as const,
  runStatus: (workspaceId: string) => ['scheduledTasks', 'runStatus', workspaceId] as const,
  save: (workspaceId: string, taskIdOrRequestId: string) => ['scheduledTasks', 'save', workspaceId, taskIdOrRequestId] as const,
};

/** Every mutation of one task shares this scope, so they run one after another. */
export function taskMutationScope(workspaceId: string, taskId: string): string {
  return `scheduled-task:${workspaceId}:${taskId}`;
}
