import {
  CORVESSA_USER_MESSAGE_FIELDS,
  EMessageCategory,
  EMessageRole,
  EMessageType,
  clientMessageTimestamp,
  responseSlotId,
  type ContentItem,
  type Message,
} from '@/lib/messages';
import type { AgentSession } from '@/lib/agent-sessions';

// The message that stands for an AI answer while it streams, built from the stream items the service sends.

export interface StreamItem {
  content?: string;
  code?: string;
  language?: string;
  outcome?: string;
  output?: string;
  msgType?: string;
  name?: string;
  argsSummary?: string;
  resultSummary?: string;
  isError?: boolean;
  todos?: { status?: string; content?: string }[];
  options?: unknown[];
  questionId?: string;
  question_id?: string;
  fields?: ContentItem['fields'];
  customMcpApproval?: boolean;
  custom_mcp_approval?: boolean;
  isComplete?: boolean;
  [key: string]: unknown;
}

const KEPT_TEXT_FIELDS = [
  'msgType',
  'liveOnly',
  'scheduledTask',
  'routingRoute',
  'hasSteps',
  'executionStarted',
  'thinkingStartedAt',
  'thinkingCompletedAt',
  'isComplete',
] as const;

function todoLines(todos: NonNullable<StreamItem['todos']>): string {
  if (todos.length === 0) return 'Plan updated';
  return todos
    .map((todo) => {
      const content = todo.content ?? '';
      if (todo.status === 'completed') return `[x] ~~${content}~~`;
      if (todo.status === 'in_progress') return `[>] ${content}`;
      return `[ ] ${content}`;
    })
    .join('\n');
}

function textOf(item: StreamItem): string {
  if (item.content) return item.content;
  if (item.msgType === 'tool_use') return item.argsSummary ? `${item.name ?? ''}: ${item.argsSummary}` : (item.name ?? '');
  if (item.msgType === 'tool_result') {
    const summary = item.resultSummary ?? '';
    return item.isError ? `${item.name ?? ''}: Error \u2014 ${summary}` : `${item.name ?? ''}: ${summary}`;
  }
  if (Array.isArray(item.todos)) return todoLines(item.todos);
  return item.content ?? '';
}

export function buildSlotContent(items: readonly StreamItem[] | null | undefined): ContentItem[] {
  if (!Array.isArray(items)) return [];
  return items.map((raw, streamIndex): ContentItem => {
    const item = (raw ?? {}) as StreamItem;
    if (typeof item.code === 'string') {
      const code: ContentItem = { type: EMessageType.Code, code: item.code, language: item.language, streamIndex };
      if (item.isComplete) code.isComplete = true;
      return code;
    }
    if (item.outcome !== undefined) {
      const result: ContentItem = { type: EMessageType.CodeResult, outcome: item.outcome, output: item.output, streamIndex };
      if (item.isComplete) result.isComplete = true;
      return result;
    }
    if (item.msgType === 'ask_user' || item.msgType === 'askUser') {
      const ask: ContentItem = {
        type: EMessageType.Text,
        msgType: 'ask_user',
        text: item.content ?? '',
        streamIndex,
        isComplete: item.isComplete,
        options: item.options,
        questionId: item.questionId ?? item.question_id,
        fields: item.fields,
      };
      if (item.customMcpApproval === true || item.custom_mcp_approval === true) ask.customMcpApproval = true;
      return ask;
    }
    const text: ContentItem = { type: EMessageType.Text, text: textOf(item), streamIndex };
    for (const field of KEPT_TEXT_FIELDS) if (item[field] !== undefined) (text as Record<string, unknown>)[field] = item[field];
    return text;
  });
}

export interface SlotInput {
  triggeringMessageId: string;
  threadRootId?: string | null;
  category: EMessageCategory;
  content?: ContentItem[];
  agentSession?: AgentSession | null;
  agentSessionSummary?: Message['agentSessionSummary'];
  now?: Date;
}

const generationOf = (session: AgentSession | null | undefined) => (session ? `${session.sessionId}#${session.generation}` : '');

/** The slot record; a rewrite keeps the first timestamp unless the agent session or its generation changed. */
export function buildResponseSlot(input: SlotInput, previous?: Message): Message {
  const sameSession = !!previous && generationOf(previous.agentSession) === generationOf(input.agentSession ?? previous.agentSession);
  const slot: Message = {
    id: responseSlotId(input.triggeringMessageId),
    content: input.content ?? [],
    role: EMessageRole.Assistant,
    type: EMessageType.Text,
    timestamp: previous && sameSession ? previous.timestamp : clientMessageTimestamp(input.now),
    editedAt: null,
    category: input.category,
    triggeringMessageId: input.triggeringMessageId,
    threadRootId: input.threadRootId ?? null,
    isEphemeral: true,
    isDeleted: false,
    ...CORVESSA_USER_MESSAGE_FIELDS,
  };
  if (input.category === EMessageCategory.Response) {
    slot.agentSession = input.agentSession ?? undefined;
    slot.agentSessionSummary = input.agentSessionSummary ?? undefined;
  }
  return slot;
}
