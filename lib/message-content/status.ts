import { t } from '@/lib/i18n';
import type { ContentItem, Message } from '@/lib/messages';
import type { StepStatus } from './types';
import {
  getRoutingNote,
  getTaskActivityContent,
  getTaskSession,
  isActivityItem,
  isAnswerItem,
  isFastPath,
  isRoutingNote,
  isTaskAnswerCurrent,
  isTaskPreparing,
  isTaskWorking,
} from './task';

// The status row of an agent task: what it says while the agent works, and once it stopped, why.

type StatusMessage = Pick<Message, 'content' | 'agentSession' | 'isEphemeral' | 'role' | 'category' | 'timestamp'>;

interface WorkTiming {
  elapsedMs?: number;
  startedAt?: string;
}

const parse = (value: unknown): number | null => {
  if (typeof value !== 'string' || value === '') return null;
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? null : ms;
};

/** "59s", or from a minute on "1m 1s", from whole seconds. */
export function formatWorkDuration(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  if (total >= 60) {
    return t('chats:content.duration.minutes', '{{minutes}}m {{seconds}}s', { minutes: Math.floor(total / 60), seconds: total % 60 });
  }
  return t('chats:content.duration.seconds', '{{seconds}}s', { seconds: total });
}

function workTimingOf(message: Pick<Message, 'agentSession'>): WorkTiming | null {
  const timing = getTaskSession(message)?.workTiming as WorkTiming | undefined;
  return timing && typeof timing === 'object' && typeof timing.elapsedMs === 'number' ? timing : null;
}

/** The task's start: its session's start, else the message time. */
export function getTaskStartTime(message: Pick<Message, 'agentSession' | 'timestamp'>): number | null {
  return parse(getTaskSession(message)?.startedAt) ?? parse(message.timestamp);
}

export interface EndPointInput {
  now: number;
  /** When this client first saw the answer appear. */
  answerSeenAt?: number | null;
}

interface EndPoint {
  at: number;
  /** The end is a time the task recorded, not this client's clock. */
  recorded: boolean;
}

function resolveEndPoint(message: StatusMessage, { now, answerSeenAt }: EndPointInput): EndPoint {
  const working = isTaskWorking(message);
  if (isTaskAnswerCurrent(message, { waitingCounts: true })) {
    const candidates = (message.content ?? []).filter((item) => isAnswerItem(item) || (!working && isRoutingNote(item) && !!item.text?.trim()));
    const completed = parse(candidates[candidates.length - 1]?.thinkingCompletedAt);
    if (completed !== null) return { at: completed, recorded: true };
    if (typeof answerSeenAt === 'number') return { at: answerSeenAt, recorded: false };
  }
  if (!working) {
    const done = parse(getTaskSession(message)?.completedAt);
    if (done !== null) return { at: done, recorded: true };
  }
  return { at: now, recorded: false };
}

/**
 * Where the elapsed time stops: while the answer streams, when its thinking completed (else when the answer was
 * first seen); once work is over, the session's completion; otherwise now.
 */
export function getTaskEndPoint(message: StatusMessage, input: EndPointInput): number {
  return resolveEndPoint(message, input).at;
}

/** Elapsed work: the session's own timing when it reports one, else the time since the task began. */
export function getTaskElapsedMs(message: StatusMessage, end: number): number | null {
  const timing = workTimingOf(message);
  if (timing) {
    const since = parse(timing.startedAt);
    return (timing.elapsedMs as number) + (since === null ? 0 : Math.max(0, end - since));
  }
  const start = getTaskStartTime(message);
  return start === null ? null : Math.max(0, end - start);
}

export interface TaskStateLabel {
  label: string | null;
  explanation: string | null;
}

const startsWith = (reason: unknown, prefix: string) => typeof reason === 'string' && reason.startsWith(prefix);
const reasonText = (reason: unknown) => (typeof reason === 'string' && reason.trim() !== '' ? reason : null);

/** Label and explanation of a task that is not running; null for a running or finished task without one. */
export function getTaskStateLabel(state: string | null | undefined, reason?: string | null): TaskStateLabel | null {
  switch (state) {
    case 'waiting':
      return { label: null, explanation: t('chats:content.status.waiting', 'Work is continuing in the background.') };
    case 'paused':
      return startsWith(reason, 'Paused by the user.')
        ? { label: t('chats:content.status.stoppedByUser', 'Work is stopped by the user'), explanation: t('chats:content.status.progressSaved', 'Your progress is saved. Resume when you’re ready.') }
        : { label: t('chats:content.status.paused', 'Work is paused'), explanation: reasonText(reason) };
    case 'stopped':
      return {
        label: startsWith(reason, 'Stopped by the user.') ? t('chats:content.status.stoppedByUser', 'Work is stopped by the user') : t('chats:content.status.stopped', 'Work stopped'),
        explanation: t('chats:content.status.workSaved', 'Your work so far is saved. Restart to try again.'),
      };
    case 'failed':
      return { label: t('chats:content.status.failed', 'Work could not finish'), explanation: reasonText(reason) };
    default:
      return null;
  }
}

const thinkingLabel = () => t('chats:content.status.thinking', 'Thinking...');

/** What a quick answer is doing: its last step's title, else the start of its last activity line. */
function quickAnswerLabel(content: ContentItem[]): string {
  const starts = content.filter((item) => item.msgType === 'step_start' && !!item.text?.trim());
  if (starts.length) return (starts[starts.length - 1].text as string).trim();
  const activity = content.filter((item) => isActivityItem(item) && !!item.text?.trim());
  const last = activity[activity.length - 1]?.text?.trim();
  if (last) return last.split(': ')[0];
  return thinkingLabel();
}

/** The task's activity has something to unfold. */
export function hasExpandableSteps(message: StatusMessage): boolean {
  if (getRoutingNote(message)?.hasSteps === true) return true;
  return getTaskActivityContent(message).some((item) => !isRoutingNote(item));
}

export interface TaskStatusInput extends EndPointInput {
  /** The row stands above a work-session card. */
  inCard?: boolean;
}

export interface TaskStatus {
  working: boolean;
  status: StepStatus;
  label: string;
  explanation: string | null;
  /** The row shows a running clock and must be redrawn every second. */
  ticking: boolean;
  showRoutingNote: boolean;
}

function glyphStatus(state: string | undefined, working: boolean): StepStatus {
  if (working) return 'running';
  if (state === 'paused' || state === 'stopped' || state === 'failed') return state;
  return 'completed';
}

export function getTaskStatus(message: StatusMessage, input: TaskStatusInput): TaskStatus {
  const session = getTaskSession(message);
  const state = typeof session?.state === 'string' ? session.state : undefined;
  const working = isTaskWorking(message);
  const answerCurrent = isTaskAnswerCurrent(message, { waitingCounts: true });
  const stateLabel = getTaskStateLabel(state, session?.reason);
  const content = (message.content ?? []).filter(Boolean);
  const hasAnswer = content.some(isAnswerItem);
  const elapsed = () => getTaskElapsedMs(message, getTaskEndPoint(message, input));
  const fast = isFastPath(message);

  let label: string;
  let ticking = false;
  if (working) {
    if (answerCurrent && !hasExpandableSteps(message) && !workTimingOf(message)) label = t('chats:content.status.done', 'Done');
    else if (isTaskPreparing(message)) label = thinkingLabel();
    else if (fast) label = quickAnswerLabel(content);
    else {
      const ms = elapsed();
      label = ms === null ? t('chats:content.status.working', 'Working') : t('chats:content.status.workingFor', 'Working for {{duration}}', { duration: formatWorkDuration(ms) });
      ticking = ms !== null;
    }
  } else if (stateLabel?.label) {
    label = stateLabel.label;
  } else {
    // A finished task read from history has no clock of its own to stop: timing it against now would count the
    // time since it was sent, so it only says it completed.
    const end = resolveEndPoint(message, input);
    const completedAt = parse(session?.completedAt);
    const timed = end.recorded && (completedAt !== null || (hasAnswer && !input.inCard));
    const ms = timed ? getTaskElapsedMs(message, end.at) : null;
    label = ms === null ? t('chats:content.status.completed', 'Work completed') : t('chats:content.status.workedFor', 'Worked for {{duration}}', { duration: formatWorkDuration(ms) });
  }

  return {
    working,
    status: glyphStatus(state, working),
    label,
    explanation: stateLabel?.explanation ?? null,
    ticking,
    showRoutingNote: (working && (fast || !hasAnswer)) || state === 'paused' || state === 'stopped' || state === 'failed',
  };
}

/** A status row stands above the message when it is a task, a routed answer or has steps to unfold. */
export function hasTaskStatusRow(message: StatusMessage): boolean {
  return !!getTaskSession(message) || !!getRoutingNote(message) || hasExpandableSteps(message);
}

export interface TaskExpansion {
  expandable: boolean;
  /** While working: the live activity, with the saved activity behind a toggle when the session recorded output. */
  offersSavedActivity: boolean;
}

/** Outside a card the row unfolds once the task has steps and is either completed or working on its answer. */
export function getTaskExpansion(message: StatusMessage, inCard = false): TaskExpansion {
  if (inCard || !hasExpandableSteps(message)) return { expandable: false, offersSavedActivity: false };
  const working = isTaskWorking(message);
  const session = getTaskSession(message);
  const completed = session ? session.state === 'completed' : !message.isEphemeral;
  const hasAnswer = (message.content ?? []).some((item) => item && isAnswerItem(item));
  const expandable = completed || (working && hasAnswer);
  return { expandable, offersSavedActivity: expandable && working && (session?.outputCursor ?? 0) > 0 };
}
