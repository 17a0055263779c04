import { taskToolLabel } from '@/components/Sessions/outputs';
import { t } from '@/lib/i18n';
import { isSameLocalDay } from '@/lib/message-content';
import type { ComposerRow, SessionMessage } from '@/lib/session-messages';

// The screen's rows from the session's messages: the trigger message and its divider at the head, then messages,
// with runs of the agent's step messages folded into one activity row each.

export type SessionRow =
  | { kind: 'trigger'; key: string; message: SessionMessage }
  | { kind: 'divider'; key: string }
  | { kind: 'message'; key: string; message: ComposerRow }
  | { kind: 'activity'; key: string; messages: ComposerRow[]; summary: string; count: number; running: boolean; failed: boolean };

const STEP_TYPES = new Set(['step_start', 'step_update', 'step_end', 'step_failed', 'tool_use', 'tool_result', 'thinking']);
/** A step start names its tool; a known tool reads as its label. */
export function stepLabel(text: string): string {
  return taskToolLabel(text.trim());
}

/** An agent message that only reports steps: no answer, question, media or files. */
export function isStepMessage(message: ComposerRow): boolean {
  if (message.role !== 'assistant' || message.submission || !message.content.length) return false;
  if (message.answersQuestionId) return false;
  return message.content.every((item) => item.type === 'text' && typeof item.msgType === 'string' && STEP_TYPES.has(item.msgType));
}

function summaryOf(messages: readonly ComposerRow[]): string {
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    const items = messages[i].content;
    for (let j = items.length - 1; j >= 0; j -= 1) {
      const item = items[j];
      if (item.msgType === 'step_start' && item.text?.trim()) return stepLabel(item.text);
    }
  }
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    const text = messages[i].content.find((item) => item.msgType === 'step_update' && item.text?.trim())?.text;
    if (text) return text.trim();
  }
  return t('chats:content.working', 'Working...');
}

function stepCount(messages: readonly ComposerRow[]): number {
  const starts = messages.reduce((n, m) => n + m.content.filter((item) => item.msgType === 'step_start').length, 0);
  return starts || messages.length;
}

const dayOf = (message: SessionMessage) => message.receivedAt || message.createdAt;

function activityRow(messages: ComposerRow[], sessionRunning: boolean, isLast: boolean): SessionRow {
  const failed = messages.some((m) => m.content.some((item) => item.msgType === 'step_failed'));
  const last = messages[messages.length - 1];
  const closed = last.content.some((item) => item.msgType === 'step_end' || item.msgType === 'step_failed');
  const running = !failed && (messages.some((m) => m.isStreaming) || (isLast && sessionRunning && !closed));
  return { kind: 'activity', key: `activity:${messages[0].id}`, messages, summary: summaryOf(messages), count: stepCount(messages), running, failed };
}

export interface BuildRowsInput {
  messages: readonly ComposerRow[];
  trigger: SessionMessage | null;
  /** The trigger message is drawn in the header (the screen was opened at it). */
  triggerInHeader: boolean;
  /** The session is running or waiting: an open last step is still at work. */
  sessionRunning: boolean;
}

export function buildSessionRows({ messages, trigger, triggerInHeader, sessionRunning }: BuildRowsInput): SessionRow[] {
  const rows: SessionRow[] = [];
  if (trigger && !triggerInHeader) rows.push({ kind: 'trigger', key: `trigger:${trigger.id}`, message: trigger });
  if (trigger) rows.push({ kind: 'divider', key: 'divider' });
  let run: ComposerRow[] = [];
  const flush = (isLast: boolean) => {
    if (run.length) rows.push(activityRow(run, sessionRunning, isLast));
    run = [];
  };
  for (const message of messages) {
    if (trigger && message.id === trigger.id) continue;
    if (isStepMessage(message)) {
      if (run.length && !isSameLocalDay(dayOf(run[run.length - 1]), dayOf(message))) flush(false);
      run.push(message);
      continue;
    }
    flush(false);
    rows.push({ kind: 'message', key: message.id, message });
  }
  flush(true);
  return rows;
}
