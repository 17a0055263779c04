import { isSessionTerminal } from '@/lib/agent-sessions';
import { EMessageCategory, type ContentItem, type Message } from '@/lib/messages';

// The few facts about an agent task that the row needs to decide its controls.

const ACTIVITY_MSG_TYPES = new Set(['step_start', 'step_update', 'step_end', 'step_failed', 'thinking', 'tool_use', 'tool_result']);

export const isRoutingNote = (item: ContentItem) => item.msgType === 'router_rationale';

export function hasRoutingNote(message: Pick<Message, 'content'>): boolean {
  return (message.content ?? []).some(isRoutingNote);
}

/** Working: its session runs or waits, or without a session it is an answer still streaming (not an error). */
export function isAgentWorking(message: Message): boolean {
  const state = message.agentSession?.state;
  if (message.agentSession) return state === 'running' || state === 'waiting';
  return !!message.isEphemeral && message.category !== EMessageCategory.Error;
}

export function isAgentCompleted(message: Message): boolean {
  if (message.agentSession) return isSessionTerminal(message.agentSession.state);
  return !message.isEphemeral;
}

/** What the answer shows: its text without the routing note and the activity. */
export function answerContent(message: Pick<Message, 'content'>): ContentItem[] {
  return (message.content ?? []).filter((item) => !isRoutingNote(item) && !ACTIVITY_MSG_TYPES.has(String(item.msgType ?? '')));
}

/** Answer text or code: the row has something to react to. */
export function hasAnswerToShow(content: readonly ContentItem[]): boolean {
  return content.some(
    (item) =>
      ((item.type === 'text' && (!item.msgType || item.msgType === 'answer')) && !!item.text?.trim()) ||
      (item.type === 'code' && !!item.code?.trim()) ||
      item.type === 'media' ||
      item.type === 'file',
  );
}
