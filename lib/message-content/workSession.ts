import { t } from '@/lib/i18n';
import { getLiveWorkSessionProgress, getWorkSessionId, type Message } from '@/lib/messages';

// The work-session card of an agent message: its state pill, title and one line of progress or reason.

/** Opening a card leads to the work-session screen; with navigation off the message draws as a plain task. */
export const WORK_SESSION_NAVIGATION_ENABLED = true;

/**
 * The message actions that open screens this client does not have yet: "Create scheduled task" (the scheduled-task
 * dialog) and "View steps" (the task history). Their rules are in place; the entries stay hidden until then.
 */
export const SCHEDULED_TASK_ACTIONS_ENABLED = false;
export const VIEW_STEPS_ENABLED = false;

export type WorkSessionDisplayState = 'needs_input' | 'running' | 'waiting' | 'paused' | 'stopped' | 'completed' | 'failed';

/** "needs_input" for a paused session that waits on the user, else its state. */
export function getWorkSessionDisplayState(state: string | null | undefined, needsInput?: boolean | null): WorkSessionDisplayState | null {
  if (state === 'paused' && needsInput === true) return 'needs_input';
  switch (state) {
    case 'running':
    case 'waiting':
    case 'paused':
    case 'stopped':
    case 'completed':
    case 'failed':
      return state;
    default:
      return null;
  }
}

export type WorkSessionTone = 'green' | 'red' | 'yellow' | 'gray';

export interface WorkSessionPill {
  label: string;
  icon: string;
  tone: WorkSessionTone;
  /** Drawn as a primary badge rather than a pill. */
  primary: boolean;
}

export function getWorkSessionStateLabel(state: WorkSessionDisplayState): string {
  switch (state) {
    case 'needs_input':
      return t('chats:workSession.state.needsInput', 'Needs Input');
    case 'running':
      return t('chats:workSession.state.running', 'In progress');
    case 'waiting':
      return t('chats:workSession.state.waiting', 'Waiting');
    case 'paused':
      return t('chats:workSession.state.paused', 'Paused');
    case 'stopped':
      return t('chats:workSession.state.stopped', 'Stopped');
    case 'completed':
      return t('chats:workSession.state.completed', 'Completed');
    case 'failed':
      return t('chats:workSession.state.failed', 'Error');
  }
}

const PILL_ICONS: Record<WorkSessionDisplayState, string> = {
  needs_input: 'warning',
  running: 'in-progress',
  waiting: 'clock',
  paused: 'pause-circle',
  stopped: 'stop-circle',
  completed: 'check-circle',
  failed: 'failure',
};

export function getWorkSessionPill(state: WorkSessionDisplayState): WorkSessionPill {
  const tone: WorkSessionTone = state === 'completed' ? 'green' : state === 'failed' ? 'red' : state === 'waiting' ? 'yellow' : 'gray';
  return { label: getWorkSessionStateLabel(state), icon: PILL_ICONS[state], tone, primary: state === 'needs_input' };
}

const nonBlank = (value: unknown): string | null => (typeof value === 'string' && value.trim() !== '' ? value.trim() : null);

export function getWorkSessionTitle(title: string | null | undefined): string {
  const name = nonBlank(title);
  return name ? t('chats:workSession.titled', 'Session · {{title}}', { title: name }) : t('chats:workSession.untitled', 'Session');
}

export function getWorkSessionAccessibilityLabel(title: string | null | undefined, stateLabel: string): string {
  const name = nonBlank(title) ?? t('chats:workSession.untitled', 'Session');
  return `${t('chats:workSession.open', 'Open session')}: ${name}, ${stateLabel}`;
}

/**
 * The card's one line under its title (none once completed): a stopped, paused or failed session tells why, a
 * running one what it is doing, each falling back on the other and then on the state.
 */
export function getWorkSessionDescription(state: WorkSessionDisplayState, reason: string | null | undefined, progress: string | null | undefined): string | null {
  if (state === 'completed') return null;
  const why = nonBlank(reason);
  const doing = nonBlank(progress);
  // A session waiting on the user is paused underneath, and its reason is the question it waits on.
  const stalled = state === 'paused' || state === 'needs_input' || state === 'stopped' || state === 'failed';
  const first = stalled ? why ?? doing : doing ?? why;
  return first ?? getWorkSessionStateLabel(state);
}

export interface WorkSessionResponse {
  /** Draw the card. */
  shown: boolean;
  sessionId: string | null;
  displayState: WorkSessionDisplayState | null;
  title: string | null;
  description: string | null;
}

const HIDDEN: WorkSessionResponse = { shown: false, sessionId: null, displayState: null, title: null, description: null };

/** Whether a message draws a work-session card, and what the card shows. */
export function getWorkSessionResponse(message: Message | null | undefined, hidden = false, navigationEnabled = WORK_SESSION_NAVIGATION_ENABLED): WorkSessionResponse {
  if (!message || hidden || !navigationEnabled) return HIDDEN;
  const session = message.agentSession;
  const displayState = getWorkSessionDisplayState(session?.state, session?.needsInput as boolean | undefined);
  const sessionId = getWorkSessionId(message) ?? null;
  if (!displayState || !sessionId) return HIDDEN;
  const title = nonBlank(session?.title) ?? nonBlank(message.replyRootMessageWorkSession?.title);
  return {
    shown: true,
    sessionId,
    displayState,
    title,
    description: getWorkSessionDescription(displayState, session?.reason, getLiveWorkSessionProgress(message)),
  };
}
