import { isValidAgentSession, type AgentSession } from '@/lib/agent-sessions';
import { EMessageCategory, EMessageRole, EMessageType, type ContentItem, type Message } from '@/lib/messages';

// How an agent message reads as a task: its routing note, its progress activity and its answer. The body shown in
// the bubble drops what the status row already stands for.

type TaskMessage = Pick<Message, 'content' | 'agentSession' | 'isEphemeral' | 'role' | 'category'>;

const ACTIVITY_MSG_TYPES = new Set(['step_start', 'step_update', 'step_end', 'step_failed', 'thinking', 'tool_use', 'tool_result']);
const ROUTING_NOTE = 'router_rationale';

const contentOf = (message: Pick<Message, 'content'>): ContentItem[] => (message.content ?? []).filter(Boolean);

export const isRoutingNote = (item: ContentItem) => item.msgType === ROUTING_NOTE;

export const isActivityItem = (item: ContentItem) =>
  item.type === EMessageType.Thinking || (typeof item.msgType === 'string' && ACTIVITY_MSG_TYPES.has(item.msgType));

/** An answer item: text without msgType or with msgType "answer", with something in it. */
export const isAnswerItem = (item: ContentItem) =>
  item.type === EMessageType.Text && (!item.msgType || item.msgType === 'answer') && typeof item.text === 'string' && item.text.trim() !== '';

const isCodeLike = (item: ContentItem) => item.type === EMessageType.Code || item.type === EMessageType.CodeResult;

/** The last routing note of the message. */
export function getRoutingNote(message: Pick<Message, 'content'>): ContentItem | undefined {
  const notes = contentOf(message).filter(isRoutingNote);
  return notes[notes.length - 1];
}

export function getTaskSession(message: Pick<Message, 'agentSession'>): AgentSession | null {
  return isValidAgentSession(message.agentSession) ? message.agentSession : null;
}

/** A quick answer: the routing note sent it down the fast path. */
export function isFastPath(message: Pick<Message, 'content'>): boolean {
  return contentOf(message).some((item) => isRoutingNote(item) && item.routingRoute === 'fast_path');
}

/** Still preparing: a routing note says execution has not started. */
export function isTaskPreparing(message: Pick<Message, 'content'>): boolean {
  return contentOf(message).some((item) => isRoutingNote(item) && item.executionStarted === false);
}

/** Working: its session runs or waits; without a session, an agent message still streaming that is no error. */
export function isTaskWorking(message: TaskMessage): boolean {
  const session = getTaskSession(message);
  if (session) return session.state === 'running' || session.state === 'waiting';
  return !!message.isEphemeral && message.role === EMessageRole.Assistant && message.category !== EMessageCategory.Error;
}

/** Finished well: a session that completed; without one, a stored message. */
export function isTaskCompleted(message: TaskMessage): boolean {
  const session = getTaskSession(message);
  return session ? session.state === 'completed' : !message.isEphemeral;
}

/** A message run as a task: it has an agent session and is neither a quick answer nor preparing. */
export function isTaskMessage(message: TaskMessage): boolean {
  return !!getTaskSession(message) && !isFastPath(message) && !isTaskPreparing(message);
}

export interface AnswerCurrentOptions {
  /** Count a waiting session as having its answer up (the status row asks so). */
  waitingCounts?: boolean;
}

/** The index of the last answer item, or -1. */
function lastAnswerIndex(content: ContentItem[]): number {
  for (let i = content.length - 1; i >= 0; i -= 1) if (isAnswerItem(content[i])) return i;
  return -1;
}

/**
 * Whether the answer being shown belongs to the current step of work: it comes after the last step began and
 * outside any step, and is still streaming, or finished after the agent's thinking began.
 */
export function isTaskAnswerCurrent(message: TaskMessage, options: AnswerCurrentOptions = {}): boolean {
  const content = contentOf(message);
  const answerAt = lastAnswerIndex(content);
  if (answerAt < 0) return false;
  let lastStart = -1;
  let lastEndBefore = -1;
  content.forEach((item, i) => {
    if (item.msgType === 'step_start') lastStart = i;
    if (i < answerAt && (item.msgType === 'step_end' || item.msgType === 'step_failed')) lastEndBefore = i;
  });
  if (lastStart > answerAt) return false;
  if (lastStart >= 0 && lastStart > lastEndBefore) return false;

  const answer = content[answerAt];
  if (answer.isComplete === false && !answer.thinkingCompletedAt) return true;
  const thinkingStartedAt = getRoutingNote(message)?.thinkingStartedAt;
  if (thinkingStartedAt) {
    const started = Date.parse(thinkingStartedAt);
    const completed = answer.thinkingCompletedAt ? Date.parse(answer.thinkingCompletedAt) : NaN;
    return !Number.isNaN(started) && !Number.isNaN(completed) && completed >= started;
  }
  if (options.waitingCounts && getTaskSession(message)?.state === 'waiting') return true;
  return answer.isComplete === false;
}

export function hasAnswerText(message: Pick<Message, 'content'>): boolean {
  return contentOf(message).some(isAnswerItem);
}

interface TaskSplit {
  body: ContentItem[];
  activity: ContentItem[];
}

function splitTask(message: TaskMessage, options: AnswerCurrentOptions): TaskSplit {
  const fast = isFastPath(message);
  const task = isTaskMessage(message);
  const dropActivity =
    (fast && (isTaskWorking(message) || isTaskCompleted(message))) ||
    (task && (isTaskCompleted(message) || isTaskAnswerCurrent(message, options)));
  const dropCode = dropActivity && task && hasAnswerText(message);
  const body: ContentItem[] = [];
  const activity: ContentItem[] = [];
  for (const item of contentOf(message)) {
    const removed = isRoutingNote(item) || (dropActivity && isActivityItem(item)) || (dropCode && isCodeLike(item));
    (removed ? activity : body).push(item);
  }
  return { body, activity };
}

/** The content drawn as the message's body. */
export function getTaskBodyContent(message: TaskMessage, options: AnswerCurrentOptions = {}): ContentItem[] {
  return splitTask(message, options).body;
}

/** What the body leaves out: the routing note and, once the answer stands, the task's activity. */
export function getTaskActivityContent(message: TaskMessage, options: AnswerCurrentOptions = {}): ContentItem[] {
  return splitTask(message, options).activity;
}
