import { useInfiniteQuery, type InfiniteData, type Query } from '@tanstack/react-query';
import { useMemo } from 'react';

import { UserStore } from '@/lib/storage';

import { getTasks, getWorkSessions, isListVersionError } from './api';
import { TaskQueryKeys, WorkSessionQueryKeys } from './keys';
import { keepAgentTasks, mergeTaskItems, mergeWorkSessions } from './merge';
import { normalizeWorkSessionSearch, type TaskItem, type TaskPage, type TaskState, type WorkSessionPage } from './types';

export const TASKS_STALE_TIME_MS = 15000;
export const TASKS_POLL_INTERVAL_MS = 30000;
export const WORK_SESSIONS_POLL_INTERVAL_MS = 30000;
export const WORK_SESSIONS_GC_TIME_MS = 300000;
/** Pages that the session list keeps polling while it is paginated but untouched. */
export const WORK_SESSIONS_AUTO_PAGE_LIMIT = 3;

function currentUserId(): string {
  try {
    return UserStore.getItem()?.id ?? '';
  } catch {
    return '';
  }
}

const pageCount = (query: Query<any, any, any, any>) => (query.state.data as InfiniteData<unknown> | undefined)?.pages.length ?? 0;

/**
 * The task list of a workspace: the task view (agent tasks only, optionally of one state) or, with `tasksOnly`
 * false, the "sent" view of everything the user asked for.
 */
export function useTasks(workspaceId: string | null | undefined, state?: TaskState | null, enabled = true, tasksOnly = true) {
  const userId = currentUserId();
  const query = useInfiniteQuery({
    queryKey: TaskQueryKeys.list(userId, workspaceId ?? '', tasksOnly ? state : null, tasksOnly),
    queryFn: ({ pageParam, signal }) => getTasks(workspaceId ?? '', pageParam, tasksOnly ? { view: 'tasks', state } : { view: 'sent' }, signal),
    initialPageParam: '',
    getNextPageParam: (page: TaskPage) => page.nextCursor || undefined,
    enabled: enabled && !!workspaceId,
    // A sent list the user has paged through stays as it is: a refetch would reload every page.
    staleTime: (q) => (!tasksOnly && pageCount(q) > 1 ? Infinity : TASKS_STALE_TIME_MS),
    refetchInterval: (q) => (enabled && pageCount(q) <= 1 ? TASKS_POLL_INTERVAL_MS : false),
    gcTime: 0,
    retry: false,
    meta: { persist: false },
  });
  const pages = query.data?.pages;
  const derived = useMemo(() => {
    const kept = (pages ?? []).map((page) => (tasksOnly ? keepAgentTasks(page.items) : page.items));
    const last = kept.length ? kept[kept.length - 1] : undefined;
    return {
      items: mergeTaskItems(kept) as TaskItem[],
      lastPageHadItems: !!last && last.length > 0,
      // The task view's last page held nothing to show but the list goes on.
      lastPageEmptyWithMore: !!last && last.length === 0 && !!pages?.[pages.length - 1]?.nextCursor,
    };
  }, [pages, tasksOnly]);
  return { ...query, ...derived, pageCount: pages?.length ?? 0 };
}

export interface UseWorkSessionsOptions {
  channelId?: string | null;
  status?: string;
  search?: string;
  visible?: boolean;
  pollWhilePaginated?: boolean;
}

/** The user's work sessions by status (optionally of one room and matching a search), fifty a page. */
export function useWorkSessions({ channelId, status = 'active', search = '', visible = true, pollWhilePaginated = false }: UseWorkSessionsOptions = {}) {
  const userId = currentUserId();
  const normalized = normalizeWorkSessionSearch(search);
  const query = useInfiniteQuery({
    queryKey: WorkSessionQueryKeys.list(userId, channelId, status, normalized),
    queryFn: ({ pageParam, signal }) => getWorkSessions({ status, channelId, search: normalized, cursor: pageParam }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (page: WorkSessionPage) => page.nextCursor || undefined,
    staleTime: 0,
    // A version error is final: nothing asks again until the app is updated.
    refetchOnMount: (q) => !isListVersionError(q.state.error),
    refetchOnWindowFocus: (q) => !isListVersionError(q.state.error),
    refetchOnReconnect: false,
    refetchInterval: (q) => {
      if (!visible || isListVersionError(q.state.error)) return false;
      const pages = pageCount(q);
      return pages <= 1 || (pollWhilePaginated && pages <= WORK_SESSIONS_AUTO_PAGE_LIMIT) ? WORK_SESSIONS_POLL_INTERVAL_MS : false;
    },
    gcTime: WORK_SESSIONS_GC_TIME_MS,
    retry: false,
    meta: { persist: false },
  });
  const pages = query.data?.pages;
  const merged = useMemo(() => mergeWorkSessions((pages ?? []).map((page) => page.sessions)), [pages]);
  const loaded = pages?.length ?? 0;
  return {
    ...query,
    sessions: merged.sessions,
    isLastPageEmpty: merged.isLastPageEmpty,
    isAutoPageLimitReached: pollWhilePaginated && loaded >= WORK_SESSIONS_AUTO_PAGE_LIMIT,
    isVersionError: isListVersionError(query.error),
    pageCount: loaded,
  };
}
