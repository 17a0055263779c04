import { apiFetch, versionedPath, withQuery } from '@/lib/api';
import { t } from '@/lib/i18n';

import { TASK_LIST_VERSION, type TaskPage, type TaskState, type WorkSessionPage } from './types';

// The tasks endpoint and the work-sessions endpoint. A page of another protocol version is refused outright: its
// fields may mean something else.

export const TASKS_VERSION_ERROR = 'tasks.version';
export const SESSIONS_VERSION_ERROR = 'session.version';
export const WORK_SESSIONS_PAGE_LIMIT = 50;

export class ListVersionError extends Error {
  constructor(
    message: string,
    readonly code: typeof TASKS_VERSION_ERROR | typeof SESSIONS_VERSION_ERROR,
  ) {
    super(message);
    this.name = 'ListVersionError';
  }
}

export function isListVersionError(error: unknown): error is ListVersionError {
  return error instanceof ListVersionError;
}

export type TaskListView = { view: 'sent' } | { view: 'tasks'; state?: TaskState | null };

export async function getTasks(workspaceId: string, cursor: string, list: TaskListView, signal?: AbortSignal): Promise<TaskPage> {
  const query: Record<string, string> = { after: cursor };
  if (list.view === 'sent') query.view = 'sent';
  else if (list.state) query.state = list.state;
  const path = withQuery(versionedPath(`/api/workspaces/${encodeURIComponent(workspaceId)}/tasks`), query);
  const page = await apiFetch<TaskPage>(path, { signal });
  if (page?.version !== TASK_LIST_VERSION) throw new ListVersionError(t('tasks.updateRequired', 'Update the app to view tasks.'), TASKS_VERSION_ERROR);
  return { ...page, items: Array.isArray(page.items) ? page.items : [] };
}

export interface WorkSessionsQuery {
  status: string;
  channelId?: string | null;
  search?: string;
  cursor?: string | null;
}

export async function getWorkSessions({ status, channelId, search, cursor }: WorkSessionsQuery, signal?: AbortSignal): Promise<WorkSessionPage> {
  const query: Record<string, string | number> = { status, limit: WORK_SESSIONS_PAGE_LIMIT };
  if (channelId) query.channel_id = channelId;
  if (search) query.search = search;
  if (cursor) query.cursor = cursor;
  const page = await apiFetch<WorkSessionPage>(withQuery(versionedPath('/api/agent-sessions'), query), { signal });
  if (page?.version !== TASK_LIST_VERSION) throw new ListVersionError(t('workSessions.updateRequired', 'Update the app to browse sessions.'), SESSIONS_VERSION_ERROR);
  return { ...page, sessions: Array.isArray(page.sessions) ? page.sessions : [] };
}
