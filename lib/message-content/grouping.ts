import { EMessageRole, type Message } from '@/lib/messages';

// Consecutive messages of one author, or of the agent, within a minute read as one block: no repeated header.

export const GROUPING_WINDOW_MS = 60000;

type Groupable = Pick<Message, 'role' | 'timestamp' | 'userId' | 'scheduledTaskId' | 'scheduledBy' | 'sentVia'>;

function sameLocalDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** Whether two messages are on the same local day and the later comes at most 60 s after the earlier. */
export function areMessagesClose(first: string | null | undefined, second: string | null | undefined): boolean {
  if (!first || !second) return false;
  const a = new Date(first);
  const b = new Date(second);
  const gap = Math.abs(b.getTime() - a.getTime());
  if (Number.isNaN(gap)) return false;
  return gap <= GROUPING_WINDOW_MS && sameLocalDay(a, b);
}

export function isSameLocalDay(a: string | null | undefined, b: string | null | undefined): boolean {
  if (!a || !b) return false;
  const first = new Date(a);
  const second = new Date(b);
  if (Number.isNaN(first.getTime()) || Number.isNaN(second.getTime())) return false;
  return sameLocalDay(first, second);
}

const isUser = (m: Partial<Groupable>) => m.role === EMessageRole.User;
const isAssistant = (m: Partial<Groupable>) => m.role === EMessageRole.Assistant;
// A message a scheduled task or an outside channel sent carries its own marks, so it always shows its header.
const sentOnBehalf = (m: Partial<Groupable>) => Boolean(m.scheduledTaskId || m.scheduledBy || m.sentVia);

/** Grouped with the previous message (by default its previousContext): same user, close, neither sent on behalf. */
export function isGroupedUserMessage(message: Groupable, previous: Partial<Groupable> | null | undefined = (message as Message).previousContext): boolean {
  if (!previous || !isUser(message) || !isUser(previous)) return false;
  if (!message.userId || message.userId !== previous.userId) return false;
  if (sentOnBehalf(message) || sentOnBehalf(previous)) return false;
  return areMessagesClose(previous.timestamp, message.timestamp);
}

/** An agent message grouped with a previous agent message that is close. */
export function isGroupedAIMessage(message: Groupable, previous: Partial<Groupable> | null | undefined = (message as Message).previousContext): boolean {
  if (!previous || !isAssistant(message) || !isAssistant(previous)) return false;
  return areMessagesClose(previous.timestamp, message.timestamp);
}
