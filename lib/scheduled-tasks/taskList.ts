import { useEffect, useMemo, useState } from 'react';

import { useScheduledTasks } from './queries';
import { SCHEDULED_TASK_STATES, isPlainMessage, taskStateOf, type ScheduledTask, type ScheduledTaskListFilter, type ScheduledTaskListPage, type ScheduledTaskState, type TaskCounts } from './types';

// The /tasks list: up to four listings read at once (the user's and the channel accounts', each per state),
// interleaved page by page, copies of a task folded to the newest, then filtered on the client. While a search or
// a kind filter narrows what the pages show, further pages are fetched on their own.

export const MAX_TASK_LISTINGS = 4;
export const SEARCH_PAGING_DEBOUNCE_MS = 300;
export const MAX_SEARCH_PAGES = 10;

export type TaskListScope = 'mine' | 'channel_account' | 'all';
export type TaskKind = 'task' | 'message';

export interface TaskListParams {
  workspaceId: string | null | undefined;
  scope?: TaskListScope | null;
  channelId?: string | null;
  state?: ScheduledTaskState | null;
  kind?: TaskKind | null;
  search?: string;
  /** The redesign flag: searching pages on its own only with it. */
  v2?: boolean;
  enabled?: boolean;
}

/** The listings a view reads. More than four is a mistake of the caller. */
export function taskListings({ scope, channelId, state }: Pick<TaskListParams, 'scope' | 'channelId' | 'state'>): ScheduledTaskListFilter[] {
  const channel = channelId || null;
  let listings: ScheduledTaskListFilter[];
  if (!scope) listings = [{ channelId: channel, state: state ?? null }];
  else {
    const states: ScheduledTaskState[] = state ? [state] : [...SCHEDULED_TASK_STATES];
    listings = states.flatMap((s): ScheduledTaskListFilter[] => {
      if (scope === 'mine') return [{ channelId: channel, state: s }];
      if (scope === 'channel_account') return [{ channelId: channel, state: s, scope: 'channel_account' }];
      return channel ? [{ channelId: channel, state: s }] : [{ state: s }, { state: s, scope: 'channel_account' }];
    });
  }
  if (listings.length > MAX_TASK_LISTINGS) throw new Error(`A task list reads at most ${MAX_TASK_LISTINGS} listings`);
  return listings;
}

/** Pages interleaved by depth (every listing's first page, then every second page, ...), newest copy kept in place. */
export function interleaveTaskPages(listingPages: readonly (readonly ScheduledTaskListPage[] | undefined)[]): ScheduledTask[] {
  const depth = Math.max(0, ...listingPages.map((pages) => pages?.length ?? 0));
  const order: string[] = [];
  const byId = new Map<string, ScheduledTask>();
  for (let d = 0; d < depth; d++) {
    for (const pages of listingPages) {
      for (const task of pages?.[d]?.tasks ?? []) {
        const known = byId.get(task.taskId);
        if (!known) {
          order.push(task.taskId);
          byId.set(task.taskId, task);
        } else if (task.version > known.version) byId.set(task.taskId, task);
      }
    }
  }
  return order.map((id) => byId.get(id) as ScheduledTask);
}

export function normalizeTaskSearch(search: string | null | undefined): string {
  return (search ?? '').trim().toLowerCase();
}

function taskChannel(task: ScheduledTask): string | undefined {
  return 'channelId' in task.target ? (task.target.channelId ?? undefined) : undefined;
}

/** The text a search looks in: the name, the label and the message. */
export function taskDescription(task: ScheduledTask): string {
  return [task.name, task.label, task.message?.text].filter(Boolean).join('\n').toLowerCase();
}

export function filterTasks(tasks: readonly ScheduledTask[], params: Pick<TaskListParams, 'scope' | 'channelId' | 'state' | 'kind' | 'search'>): ScheduledTask[] {
  const search = normalizeTaskSearch(params.search);
  return tasks.filter((task) => {
    if (params.channelId && taskChannel(task) !== params.channelId) return false;
    if (params.state && taskStateOf(task) !== params.state) return false;
    if (params.kind && (isPlainMessage(task.message) ? 'message' : 'task') !== params.kind) return false;
    if (params.scope === 'mine' && task.owner) return false;
    if (params.scope === 'channel_account' && !task.owner) return false;
    return !search || taskDescription(task).includes(search);
  });
}

/** Listings that differ only by state count the same tasks: the service's counts ignore the state filter. */
function countKey(listing: ScheduledTaskListFilter | undefined, index: number): string {
  return listing ? JSON.stringify([listing.channelId ?? null, listing.scope ?? null]) : `#${index}`;
}

/** The first-page counts of the distinct listings, added up; `listings[i]` is the listing of `firstPages[i]`. */
export function addCounts(firstPages: readonly (ScheduledTaskListPage | undefined)[], listings: readonly (ScheduledTaskListFilter | undefined)[] = []): TaskCounts | undefined {
  const counted = new Set<string>();
  let sum: TaskCounts | undefined;
  firstPages.forEach((page, i) => {
    if (!page?.counts) return;
    const key = countKey(listings[i], i);
    if (counted.has(key)) return;
    counted.add(key);
    sum = { active: (sum?.active ?? 0) + page.counts.active, paused: (sum?.paused ?? 0) + page.counts.paused };
  });
  return sum;
}

/** Whether the view pages on its own: while searching (with the flag), listing a kind, or the user's tasks of a channel. */
export function pagesOnItsOwn(params: Pick<TaskListParams, 'search' | 'v2' | 'kind' | 'scope' | 'channelId'>): boolean {
  return (!!params.v2 && !!normalizeTaskSearch(params.search)) || !!params.kind || (params.scope === 'mine' && !!params.channelId);
}

export function useTaskListQuery(params: TaskListParams) {
  const { workspaceId, enabled = true } = params;
  const { scope, channelId, state } = params;
  const listings = useMemo(() => taskListings({ scope, channelId, state }), [scope, channelId, state]);
  // Always four slots, so the number of hooks never changes; unused slots stay disabled.
  const q0 = useScheduledTasks(workspaceId, listings[0] ?? {}, { enabled: enabled && !!listings[0] });
  const q1 = useScheduledTasks(workspaceId, listings[1] ?? {}, { enabled: enabled && !!listings[1] });
  const q2 = useScheduledTasks(workspaceId, listings[2] ?? {}, { enabled: enabled && !!listings[2] });
  const q3 = useScheduledTasks(workspaceId, listings[3] ?? {}, { enabled: enabled && !!listings[3] });
  const queries = [q0, q1, q2, q3].slice(0, listings.length);

  const pages = queries.map((q) => q.data?.pages);
  const tasks = interleaveTaskPages(pages);
  const rows = filterTasks(tasks, params);
  const counts = addCounts(pages.map((p) => p?.[0]), listings);

  // Paging on its own waits until typing has stopped for a moment.
  const normalized = normalizeTaskSearch(params.search);
  const [settledSearch, setSettledSearch] = useState(normalized);
  useEffect(() => {
    const timer = setTimeout(() => setSettledSearch(normalized), SEARCH_PAGING_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [normalized]);
  const autoPaging = enabled && pagesOnItsOwn(params) && settledSearch === normalized;
  useEffect(() => {
    if (!autoPaging) return;
    for (const q of queries) {
      const loaded = q.data?.pages.length ?? 0;
      if (q.hasNextPage && !q.isFetching && loaded > 0 && loaded < MAX_SEARCH_PAGES) void q.fetchNextPage();
    }
  });

  const hasMore = queries.some((q) => q.hasNextPage);
  return {
    tasks: rows,
    allTasks: tasks,
    counts,
    listings,
    isLoading: queries.some((q) => q.isLoading),
    isFetching: queries.some((q) => q.isFetching),
    isError: queries.some((q) => q.isError),
    error: queries.find((q) => q.error)?.error ?? null,
    hasMore,
    fetchMore: () => Promise.all(queries.filter((q) => q.hasNextPage && !q.isFetching).map((q) => q.fetchNextPage())),
    refetch: () => Promise.all(queries.map((q) => q.refetch())),
    pageDepth: Math.max(0, ...pages.map((p) => p?.length ?? 0)),
  };
}
