import type { AgentSession } from '@/lib/agent-sessions';

// The message record and its enumerations, with the wire values the service uses.

export enum EMessageRole {
  User = 'user',
  Assistant = 'assistant',
  System = 'system',
}

export enum EMessageType {
  Text = 'text',
  Media = 'media',
  File = 'file',
  Code = 'code',
  CodeResult = 'code_result',
  ToolUse = 'tool_use',
  ToolResult = 'tool_result',
  Thinking = 'thinking',
}

export enum EMediaState {
  Active = 'active',
  Hidden = 'hidden',
  Removed = 'removed',
  Unsupported = 'unsupported',
  PendingConversion = 'pending_conversion',
  Invalid = 'invalid',
}

/** What a client-made message stands for. */
export enum EMessageCategory {
  Response = 'response',
  Rationale = 'rationale',
  Status = 'status',
  PendingStatus = 'pending_status',
  ResponseSlot = 'response_slot',
  Error = 'error',
}

export enum EMessageViewMode {
  Room = 'room',
  AllReplies = 'allReplies',
}

export enum ENotificationLevel {
  Following = 'FOLLOWING',
  Muted = 'MUTED',
}

export const TEXT_MSG_TYPES = [
  'router_rationale',
  'step_start',
  'step_update',
  'step_end',
  'step_failed',
  'answer',
  'thinking',
  'ask_user',
  'tool_use',
  'tool_result',
  'scheduled_task_created',
] as const;
export type TextMsgType = (typeof TEXT_MSG_TYPES)[number];

export const FORM_FIELD_TYPES = ['text', 'select', 'toggle', 'number', 'chips', 'radio'] as const;
export type FormFieldType = (typeof FORM_FIELD_TYPES)[number];

export interface FormField {
  type: FormFieldType | string;
  [key: string]: unknown;
}

export function isSupportedFormField(field: unknown): field is FormField {
  const type = (field as { type?: unknown } | null)?.type;
  return typeof type === 'string' && (FORM_FIELD_TYPES as readonly string[]).includes(type);
}

export interface ContentItem {
  type: EMessageType | string;
  streamIndex?: number;
  // text
  text?: string;
  msgType?: TextMsgType | string;
  isComplete?: boolean;
  liveOnly?: boolean;
  routingRoute?: string;
  hasSteps?: boolean;
  executionStarted?: boolean;
  thinkingStartedAt?: string;
  thinkingCompletedAt?: string;
  scheduledTask?: unknown;
  options?: unknown[];
  questionId?: string;
  fields?: FormField[];
  customMcpApproval?: boolean;
  // code and code result
  code?: string;
  language?: string;
  outcome?: string;
  output?: string;
  // media and file
  fileName?: string;
  attachmentId?: string;
  mediaState?: EMediaState | string;
  [key: string]: unknown;
}

export interface Reaction {
  count: number;
  users: string[];
}
export type Reactions = Record<string, Reaction>;

export interface ReplyMetadata {
  totalReplyCount?: number;
  firstParticipantIds?: string[];
  uniqueParticipantCount?: number;
  lastActivityAt?: string;
  aiSummary?: unknown;
  isAiReplyingThreadRootMsg?: boolean;
  displayReplyMetadata?: unknown;
  [key: string]: unknown;
}

export interface ReplyMembership {
  lastReadMessageId?: string | null;
  notificationLevel?: ENotificationLevel | string;
  [key: string]: unknown;
}

export interface AgentSessionSummary {
  responseId?: string;
  revision?: number;
  state?: string;
  publishedMessageId?: string;
  [key: string]: unknown;
}

export interface ReplyRootWorkSession {
  sessionId?: string;
  workspaceId?: string;
  title?: string | null;
  [key: string]: unknown;
}

export interface Message {
  id: string;
  role: EMessageRole | string;
  type?: EMessageType | string;
  content: ContentItem[];
  timestamp: string;
  editedAt?: string | null;
  updatedAt?: string | null;
  isDeleted?: boolean;
  userId?: string;
  userName?: string;
  userEmail?: string;
  threadRootId?: string | null;
  triggeringMessageId?: string | null;
  originalMessageId?: string | null;
  threadRootPreview?: Record<string, unknown> | null;
  isBroadcast?: boolean;
  reactions?: Reactions | null;
  replyMetadata?: ReplyMetadata | null;
  replyMembership?: ReplyMembership | null;
  replyRootMessageWorkSession?: ReplyRootWorkSession | null;
  replyRootMessageWorkSessionRevision?: number | null;
  agentSession?: AgentSession | null;
  agentSessionSummary?: AgentSessionSummary | null;
  groundingMetadata?: unknown;
  scheduledTaskId?: string | null;
  scheduledBy?: string | null;
  scheduledById?: string | null;
  scheduledRun?: Record<string, unknown> | null;
  sentVia?: string | null;
  category?: EMessageCategory | string;
  isEphemeral?: boolean;
  streamIndex?: number;
  previousContext?: Partial<Message>;
  nextContext?: Partial<Message>;
  triggeringUserId?: string;
  threadRootUserId?: string;
  [key: string]: unknown;
}

export const PREVIOUS_CONTEXT_FIELDS = [
  'id',
  'timestamp',
  'role',
  'userId',
  'replyMetadata',
  'threadRootId',
  'scheduledTaskId',
  'scheduledBy',
  'sentVia',
] as const;
export const NEXT_CONTEXT_FIELDS = ['role', 'threadRootId', 'isEphemeral'] as const;
