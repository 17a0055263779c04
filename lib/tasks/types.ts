import { t } from '@/lib/i18n';

// The records of the task list and the work-session list, and how their states read.

export const TASK_LIST_VERSION = 1;

export const TASK_STATES = ['running', 'paused', 'waiting', 'completed', 'stopped', 'failed'] as const;
export type TaskState = (typeof TASK_STATES)[number];

export type TaskChannelType = 'THREAD' | 'LANDING_THREAD' | 'CHANNEL' | 'DM' | 'LANDING_DM' | 'LIVE' | 'LANDING_LIVE';

export interface TaskItem {
  id?: string | null;
  sessionId?: string | null;
  messageId?: string | null;
  workspaceId?: string | null;
  version?: number | null;
  generation?: number | null;
  outputCursor?: number | null;
  state?: TaskState | string | null;
  reason?: string | null;
  /** "agent_loop" for agent tasks, "silent" for items without visible state. */
  routingRoute?: string | null;
  privateRun?: boolean | null;
  channelId?: string | null;
  threadRootId?: string | null;
  channelType?: TaskChannelType | string | null;
  systemKey?: string | null;
  shareId?: string | null;
  conversationName?: string | null;
  objective?: string | null;
  createdAt?: string | null;
}

export interface TaskPage {
  version: number;
  items: TaskItem[];
  nextCursor?: string | null;
}

export type WorkSessionChannelType = 'CHANNEL' | 'THREAD' | 'DM' | 'LIVE';

export interface WorkSessionSummary {
  sessionId: string;
  title?: string | null;
  channelName?: string | null;
  channelType?: WorkSessionChannelType | string | null;
  state?: TaskState | string | null;
  needsInput?: boolean | null;
  updatedAt?: string | null;
}

export interface WorkSessionPage {
  version: number;
  sessions: WorkSessionSummary[];
  nextCursor?: string | null;
}

export const AGENT_LOOP_ROUTE = 'agent_loop';
export const SILENT_ROUTE = 'silent';

/** The key of a task item: its id, else its session, else its message. */
export function taskItemId(item: TaskItem): string {
  return item.id || item.sessionId || item.messageId || '';
}

export function isTaskState(value: unknown): value is TaskState {
  return typeof value === 'string' && (TASK_STATES as readonly string[]).includes(value);
}

// Labels are read when drawn, so a change of language shows at once.
export const TASK_STATE_LABELS: Record<TaskState, () => string> = {
  running: () => t('tasks.state.running', 'Active'),
  paused: () => t('tasks.state.paused', 'Paused'),
  waiting: () => t('tasks.state.waiting', 'Waiting'),
  completed: () => t('tasks.state.completed', 'Completed'),
  stopped: () => t('tasks.state.stopped', 'Stopped'),
  failed: () => t('tasks.state.failed', 'Failed'),
};

export function taskStateLabel(state: unknown): string | undefined {
  return isTaskState(state) ? TASK_STATE_LABELS[state]() : undefined;
}

export type WorkSessionDisplayState = TaskState | 'needs_input';

/** A paused session that waits for the user reads "needs input"; any other keeps its state. */
export function getWorkSessionDisplayState(session: Pick<WorkSessionSummary, 'state' | 'needsInput'>): WorkSessionDisplayState | undefined {
  if (session.state === 'paused' && session.needsInput === true) return 'needs_input';
  return isTaskState(session.state) ? session.state : undefined;
}

export function workSessionStateLabel(state: WorkSessionDisplayState | undefined): string | undefined {
  switch (state) {
    case 'needs_input':
      return t('workSessions.state.needsInput', 'Needs Input');
    case 'running':
      return t('workSessions.state.running', 'Running');
    case 'waiting':
      return t('workSessions.state.waiting', 'Waiting');
    case 'paused':
      return t('workSessions.state.paused', 'Paused');
    case 'completed':
      return t('workSessions.state.completed', 'Completed');
    case 'stopped':
      return t('workSessions.state.stopped', 'Stopped');
    case 'failed':
      return t('workSessions.state.failed', 'Failed');
    default:
      return undefined;
  }
}

export const WORK_SESSION_SCOPES = ['all', 'active', 'completed', 'failed'] as const;
export type WorkSessionScope = (typeof WORK_SESSION_SCOPES)[number];

export function workSessionScopeLabel(scope: WorkSessionScope): string {
  switch (scope) {
    case 'all':
      return t('workSessions.scope.all', 'All');
    case 'active':
      return t('workSessions.scope.active', 'Active');
    case 'completed':
      return t('workSessions.scope.completed', 'Completed');
    default:
      return t('workSessions.scope.failed', 'Failed');
  }
}

/** The search as it is keyed and sent: trimmed and lower-cased. */
export function normalizeWorkSessionSearch(search: string | null | undefined): string {
  return (search ?? '').trim().toLowerCase();
}
