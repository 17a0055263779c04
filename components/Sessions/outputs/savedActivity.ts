import type { AgentOutputItem } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import type { ContentItem } from '@/lib/messages';

// The saved outputs of a task turned into the message parts the activity view draws: the routing rationale, then
// per output its tool calls as one step, and its text, progress, question and reasons as updates.

const CONVERSATION_CALLS = new Set(['send_message', 'ask_user']);

/** A tool's label; a tool without one is shown by its name. */
export function taskToolLabel(name: string): string {
  switch (name) {
    case 'sandbox_execute':
      return t('taskTool.sandbox_execute', 'Running code');
    case 'read_skill':
      return t('taskTool.read_skill', 'Loading skill');
    case 'todo_write':
      return t('taskTool.todo_write', 'Updating plan');
    case 'connect_external_service':
      return t('taskTool.connect_external_service', 'Connecting external service');
    case 'image_gen':
      return t('taskTool.image_gen', 'Generating image');
    case 'video_gen':
      return t('taskTool.video_gen', 'Generating video');
    case 'file_io':
      return t('taskTool.file_io', 'File operation');
    case 'web_fetch':
      return t('taskTool.web_fetch', 'Fetching URL');
    case 'llm_with_grounding':
      return t('taskTool.llm_with_grounding', 'Checking');
    case 'working':
      return t('taskTool.working', 'Working');
    default:
      return name;
  }
}

const part = (msgType: string, text: string): ContentItem => ({ type: 'text', msgType, text, isComplete: true });
const isFailed = (status: string | undefined) => status === 'failed' || status === 'error';

export function savedActivityParts(items: readonly AgentOutputItem[], completed: boolean): ContentItem[] {
  const parts: ContentItem[] = [];
  const rationale = items[0]?.rationale?.trim();
  if (rationale) parts.push(part('router_rationale', rationale));
  for (const item of items) {
    if (item.unavailable) {
      parts.push(part('step_update', t('agentSessions.outputUnavailable', 'This saved output is unavailable. Other task history is still accessible.')));
      continue;
    }
    const calls = item.calls ?? [];
    const shown = calls.filter((call) => !CONVERSATION_CALLS.has(call.name) || isFailed(call.status));
    if (shown.length > 0) {
      parts.push(part('step_start', taskToolLabel(shown[0].name || 'working')));
      for (const call of calls) parts.push(part('step_update', taskToolLabel(call.name || 'working')));
      if (calls.some((call) => isFailed(call.status))) parts.push(part('step_failed', ''));
      parts.push(part('step_end', ''));
    }
    const updates = [
      !item.done && !completed ? item.text : null,
      ...(item.progress ?? []),
      item.question,
      !completed ? item.reason : null,
      item.deliveryReason,
    ];
    for (const text of updates) if (typeof text === 'string' && text.trim()) parts.push(part('step_update', text));
  }
  return parts;
}

export interface SavedOutputFile {
  sequence: number;
  id: string;
  name: string;
  mime?: string | null;
}

/** The files the outputs saved, in output order. */
export function savedOutputFiles(items: readonly AgentOutputItem[]): SavedOutputFile[] {
  return items.flatMap((item) => (item.unavailable ? [] : (item.files ?? []).map((file) => ({ sequence: item.sequence, id: file.id, name: file.name, mime: file.mime }))));
}
