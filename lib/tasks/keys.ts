import type { TaskState } from './types';

// Query keys of the task and work-session lists. Commands on a session invalidate `TaskQueryKeys.workspace`.

export const TaskQueryKeys = {
  all: ['agent-tasks'] as const,
  workspace: (userId: string, workspaceId: string) => ['agent-tasks', userId, workspaceId] as const,
  /** The task view carries its state filter ("all" for none); the sent view has none. */
  list: (userId: string, workspaceId: string, state: TaskState | null | undefined, tasksOnly: boolean) =>
    tasksOnly ? (['agent-tasks', userId, workspaceId, state ?? 'all', true] as const) : (['agent-tasks', userId, workspaceId, false] as const),
};

export const WorkSessionQueryKeys = {
  all: ['work-sessions'] as const,
  list: (userId: string, channelId: string | null | undefined, status: string, normalizedSearch: string) =>
    ['work-sessions', userId, channelId ?? '', status, normalizedSearch] as const,
};
