// The scheduled-task record as the client reads it (camelCase; the wire is snake_case), its pages, and how a run's
// progress is read from the fields the service reports.

/** The first-page counts stop at this number; a count at the cap means "this many or more". */
export const TASK_COUNT_CAP = 1000;

export type ScheduledTaskState = 'active' | 'paused';
export const SCHEDULED_TASK_STATES: readonly ScheduledTaskState[] = ['active', 'paused'];

/** "mine": the user's own tasks; "channel_account": tasks run by a channel's account; "all": both. */
export type ScheduledTaskScope = 'mine' | 'channel_account' | 'all';

export type ScheduledTaskOwner = { type: 'channel'; id: string };

export type ScheduledTaskTarget =
  | { channelId: string; threadRootId?: string | null; newThread?: undefined; threadQuery?: undefined }
  | { newThread: true; channelId?: undefined; threadRootId?: undefined }
  | { channelId: string; threadQuery: string; threadWindow?: number | null; threadRootId?: undefined; newThread?: undefined };

export type ScheduledTaskDelivery = 'message_only' | 'agent_output';
export type ScheduledTaskMessageKind = 'message' | 'task';

export interface ScheduledTaskRemote {
  provider: string;
  machineId: string;
  root: string;
  checkout: 'root' | 'worktree';
  model?: string | null;
}

export interface ScheduledTaskMessage {
  text: string;
  delivery: ScheduledTaskDelivery;
  kind?: ScheduledTaskMessageKind;
  contentIds?: string[];
  remote?: ScheduledTaskRemote | null;
  model?: string | null;
  /** Also post the instruction itself in the destination. */
  publishInstruction?: boolean;
  /** Share the agent session with the destination's members. */
  shareSession?: boolean;
}

export type ScheduleKind = 'once' | 'interval' | 'cron' | 'calendar';
export type CalendarUnit = 'minutes' | 'hours' | 'days' | 'weeks' | 'months' | 'years';

export interface ScheduledTaskSchedule {
  kind: ScheduleKind;
  timezone: string;
  onceAt?: string | null;
  intervalSeconds?: number | null;
  /** The start of an interval or calendar recurrence. */
  anchorAt?: string | null;
  cron?: string | null;
  /** Calendar recurrences: every `calendarEvery` `calendarUnit`s from `anchorAt`, keeping its local time. */
  calendarUnit?: CalendarUnit | null;
  calendarEvery?: number | null;
  endAt?: string | null;
  maxRuns?: number | null;
}

export type RunOutcome = 'posted' | 'admitted' | 'missed' | 'skipped' | 'failed' | (string & {});
export type DeliveryStatus = 'pending' | 'posted' | 'not_posted' | 'suppressed' | 'unavailable';

/** One run, as the task's `last` or a row of the run history. */
export interface ScheduledTaskRun {
  at: string;
  outcome: RunOutcome;
  run?: { inputId: string } | null;
  messageId?: string | null;
  publishedMessageId?: string | null;
  deliveryStatus?: DeliveryStatus | null;
  /** The agent session's state, for task runs. */
  runState?: string | null;
  silent?: boolean | null;
  reason?: string | null;
  result?: string | null;
  /** Started with "Run now". */
  manual?: boolean | null;
  channelId?: string | null;
  threadRootId?: string | null;
}

export interface ScheduledTask {
  taskId: string;
  workspaceId?: string;
  version: number;
  generation: number;
  name: string;
  label: string;
  owner?: ScheduledTaskOwner | null;
  target: ScheduledTaskTarget;
  message: ScheduledTaskMessage;
  schedule: ScheduledTaskSchedule;
  state: ScheduledTaskState | (string & {});
  scheduledRuns: number;
  canEdit: boolean;
  canStop: boolean;
  nextRunAt?: string | null;
  createdAt?: string;
  createdBy?: string | null;
  last?: ScheduledTaskRun | null;
}

export interface TaskCounts {
  active: number;
  paused: number;
}

export interface ScheduledTaskListPage {
  tasks: ScheduledTask[];
  hasMore: boolean;
  nextCursor?: string | null;
  /** Only on the first page. */
  counts?: TaskCounts;
}

export interface ScheduledTaskDetail {
  task: ScheduledTask;
}

export interface ScheduledTaskRunsPage {
  runs: ScheduledTaskRun[];
  nextCursor?: string | null;
}

export interface ScheduledTaskListFilter {
  channelId?: string | null;
  state?: ScheduledTaskState | null;
  scope?: 'channel_account' | null;
}

export type RunResultFilter = 'succeeded' | 'failed' | 'skipped';

export interface ScheduledTaskRunsFilter {
  result?: RunResultFilter | null;
  manual?: boolean | null;
  since?: string | null;
  until?: string | null;
  inputId?: string | null;
}

/** The body of a create: the editor's draft with the request id that makes a retry safe. */
export interface ScheduledTaskDraft {
  name: string;
  owner?: ScheduledTaskOwner | null;
  target: ScheduledTaskTarget;
  message: ScheduledTaskMessage;
  schedule: ScheduledTaskSchedule;
  /** Created paused when false. */
  active?: boolean;
}

export interface CreateScheduledTaskBody extends ScheduledTaskDraft {
  clientRequestId: string;
}

export type ScheduledTaskPatch = Partial<Pick<ScheduledTask, 'name' | 'owner' | 'target' | 'message' | 'schedule'>>;

/** The reply of run now: "done" once the run is admitted (for a plain message, posted), "retry" when it is queued. */
export interface RunNowReply {
  result: 'done' | 'retry' | (string & {});
  run?: ScheduledTaskRun | null;
  task?: ScheduledTask | null;
}

export interface PreviewReply {
  nextRuns: string[];
}

/** A run whose delivery is read again: which task and which input. */
export interface RunReference {
  taskId: string;
  inputId: string;
}

export type RunStatusFields = Pick<ScheduledTaskRun, 'deliveryStatus' | 'runState' | 'messageId' | 'publishedMessageId' | 'outcome' | 'silent' | 'reason'>;

export interface RunStatusesReply {
  /** inputId -> the run's current status fields. */
  runs: Record<string, Partial<RunStatusFields>>;
}

export type RunProgress = 'started' | 'running' | 'succeeded' | 'failed';

/** Any state other than active counts as paused. */
export function isTaskActive(task: Pick<ScheduledTask, 'state'>): boolean {
  return task.state === 'active';
}

export function taskStateOf(task: Pick<ScheduledTask, 'state'>): ScheduledTaskState {
  return isTaskActive(task) ? 'active' : 'paused';
}

/** A message is a plain message (posted as written) when its kind says so or it posts without running. */
export function isPlainMessage(message: Pick<ScheduledTaskMessage, 'kind' | 'delivery'> | undefined | null): boolean {
  return !!message && (message.kind === 'message' || message.delivery === 'message_only');
}

/**
 * What a run has come to. `undefined` for an admitted run that has neither a session state nor a delivery state
 * yet (shown as "Started").
 */
export function progress(run: ScheduledTaskRun | null | undefined): RunProgress | undefined {
  if (!run) return undefined;
  if (run.outcome !== 'posted' && run.outcome !== 'admitted') return 'failed';
  if (run.deliveryStatus === 'posted' || run.silent === true) return 'succeeded';
  const inputId = run.run?.inputId;
  if (run.run || run.outcome === 'posted') {
    if (run.messageId && run.messageId !== inputId) return 'succeeded';
    if (run.runState === 'failed' || run.runState === 'stopped') return 'failed';
    if (run.deliveryStatus && run.deliveryStatus !== 'pending') return 'failed';
  }
  if (run.deliveryStatus === 'pending') return 'running';
  if (run.outcome === 'posted') return 'succeeded';
  return run.runState ? 'running' : undefined;
}

/** The icon of a run's progress: a clock while it goes, a tick when it posted, a cross when it did not. */
export function runProgressIcon(value: RunProgress | undefined): { icon: 'clock' | 'check-circle' | 'x-circle'; tone: 'muted' | 'success' | 'warning' } {
  if (value === 'succeeded') return { icon: 'check-circle', tone: 'success' };
  if (value === 'failed') return { icon: 'x-circle', tone: 'warning' };
  return { icon: 'clock', tone: 'muted' };
}
