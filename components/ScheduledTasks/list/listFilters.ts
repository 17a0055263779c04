import { filterTasks, type ScheduledTask, type ScheduledTaskState, type TaskCounts, TASK_COUNT_CAP, type TaskKind, type TaskListScope } from '@/lib/scheduled-tasks';

// The /tasks list's filters, and how they give way so that a task just created is listed.

export interface TaskListFilters {
  search: string;
  channelId: string | null;
  state: ScheduledTaskState | null;
  scope: TaskListScope;
  kind: TaskKind | null;
}

export const DEFAULT_TASK_LIST_FILTERS: TaskListFilters = { search: '', channelId: null, state: null, scope: 'all', kind: null };

/** The filters loosened just enough for `task` to be listed. */
export function filtersShowing(filters: TaskListFilters, task: ScheduledTask): TaskListFilters {
  const next = { ...filters };
  const passes = (f: TaskListFilters) => filterTasks([task], { ...f, scope: f.scope === 'all' ? null : f.scope }).length === 1;
  if (passes(next)) return next;
  const steps: ((f: TaskListFilters) => void)[] = [
    (f) => (f.search = ''),
    (f) => (f.kind = null),
    (f) => (f.state = null),
    (f) => (f.scope = 'all'),
    (f) => (f.channelId = null),
  ];
  for (const step of steps) {
    step(next);
    if (passes(next)) return next;
  }
  return next;
}

/** A count as shown: the cap means "this many or more". */
export const countText = (value: number | undefined): string => (value === undefined ? '' : value >= TASK_COUNT_CAP ? `${TASK_COUNT_CAP}+` : String(value));

export const totalOf = (counts: TaskCounts | undefined, state: ScheduledTaskState | null): number | undefined =>
  counts ? (state ? counts[state] : counts.active + counts.paused) : undefined;
