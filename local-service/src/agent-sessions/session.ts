import { randomBytes } from 'node:crypto';

import { uuidv7 } from '../chat/ids';

// One agent session as the service keeps it, and its wire forms: the record every copy carries, the snapshot of
// the control channel, session messages and output items. Times are milliseconds here and ISO text on the wire.

export const AGENT_SESSION_VERSION = 1;
export const NO_QUESTION_ID = '00000000-0000-0000-0000-000000000000';
export const MAX_SESSION_TEXT = 16384;
export const DEFAULT_MODE = 'brontell-pro';
export const DEFAULT_REASONING_EFFORT = 'adaptive';

export type SessionState = 'running' | 'waiting' | 'paused' | 'completed' | 'stopped' | 'failed';
export const SESSION_STATES: readonly SessionState[] = ['running', 'waiting', 'paused', 'completed', 'stopped', 'failed'];

export const isTerminal = (state: SessionState) => state === 'completed' || state === 'stopped' || state === 'failed';

export interface ModelChoice {
  mode: string;
  reasoningEffort: string;
  defaultConnectionId: string | null;
}

export interface SessionItem {
  type: string;
  text: string;
  stream_index: number;
  [key: string]: unknown;
}

export interface SessionMessage {
  id: string;
  revision: number;
  createdAt: number;
  // null while queued: the agent has not taken the message in yet
  receivedAt: number | null;
  role: 'user' | 'assistant';
  authorId: string;
  clientSubmissionId: string | null;
  sourceMessageId: string | null;
  streamId: string | null;
  unavailable: boolean;
  isDeleted: boolean;
  isStreaming: boolean;
  answersQuestionId: string | null;
  content: SessionItem[];
}

export interface OutputFile {
  id: string;
  name: string;
  mime: string;
  body: string;
}

export interface OutputItem {
  id: string;
  sequence: number;
  step: number;
  state: string;
  done: boolean;
  rationale: string;
  text: string;
  progress: string[];
  question: string | null;
  reason: string;
  deliveryReason: string;
  calls: { name: string; status: string }[];
  files: OutputFile[];
  unavailable: boolean;
}

export interface Question {
  id: string;
  text: string;
  options: string[];
}

export interface AgentSession {
  workspaceId: string;
  sessionId: string;
  ownerId: string;
  roomId: string;
  roomName: string;
  roomType: string;
  // the room message that asked for the work, and the thread its answer goes to
  triggerId: string;
  threadRootId: string;
  // the stored room answer, once there is one
  answerId: string | null;
  title: string;
  objective: string;
  generation: number;
  outputCursor: number;
  acceptedCursor: number;
  state: SessionState;
  reason: string;
  reasonCode: string;
  resumeAvailable: boolean;
  unsettledInvocations: number;
  completedSteps: number;
  question: Question | null;
  createdAt: number;
  updatedAt: number;
  startedAt: number;
  completedAt: number | null;
  // work time before the current running stretch, and when that stretch began
  elapsedMs: number;
  runningSince: number | null;
  outputs: OutputItem[];
  // received and queued messages of the session, in arrival order
  messages: SessionMessage[];
  triggerMessage: SessionMessage;
  // request id -> signature of the command it carried
  requests: Map<string, string>;
  selection: { requested: ModelChoice | null; effective: ModelChoice; inputCursor: number; appliedCursor: number };
  // what the user asked of the run while it worked, taken in at the next step
  directions: string[];
  // command names in the order they ran
  ran: string[];
}

let messageSequence = 0;

/** A version-7 id for a session message made now: text order is arrival order. */
export function sessionMessageId(at = Date.now()): string {
  messageSequence = (messageSequence + 1) & 0xfff;
  return uuidv7(at, messageSequence, randomBytes(8));
}

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString());

export function workTimingOf(session: AgentSession): { elapsed_ms: number; started_at: string | null } {
  return { elapsed_ms: session.elapsedMs, started_at: iso(session.runningSince) };
}

/** The record every copy of the session carries. */
export function sessionRecord(session: AgentSession): Record<string, unknown> {
  return {
    version: AGENT_SESSION_VERSION,
    workspace_id: session.workspaceId,
    session_id: session.sessionId,
    generation: session.generation,
    output_cursor: session.outputCursor,
    state: session.state,
    reason: session.reason,
    reason_code: session.reasonCode,
    resume_available: session.resumeAvailable,
    unsettled_invocations: session.unsettledInvocations,
    completed_steps: session.completedSteps,
    needs_input: session.state === 'paused' && session.question !== null,
    can_control: true,
    remote: false,
    channel_id: session.roomId,
    thread_root_id: session.threadRootId,
    triggering_message_id: session.triggerId,
    title: session.title,
    objective: session.objective,
    started_at: iso(session.startedAt),
    completed_at: iso(session.completedAt),
    work_timing: workTimingOf(session),
  };
}

export interface CommandFlags {
  nudge: boolean;
  answer: boolean;
  pause: boolean;
  stop: boolean;
  resume: boolean;
}

/** Which commands the user may send now. */
export function commandFlags(session: AgentSession): CommandFlags {
  const { state } = session;
  if (isTerminal(state)) return { nudge: false, answer: false, pause: false, stop: false, resume: false };
  const asking = session.question !== null;
  return {
    nudge: true,
    answer: asking,
    pause: !asking && (state === 'running' || state === 'waiting'),
    stop: true,
    resume: !asking && state === 'paused',
  };
}

const choiceWire = (choice: ModelChoice) => ({ mode: choice.mode, reasoning_effort: choice.reasoningEffort, default_connection_id: choice.defaultConnectionId });

export function sessionSnapshot(session: AgentSession): Record<string, unknown> {
  const question = session.question && !isTerminal(session.state) ? session.question : null;
  return {
    ...sessionRecord(session),
    accepted_cursor: session.acceptedCursor,
    commands: commandFlags(session),
    question_id: question?.id ?? NO_QUESTION_ID,
    question_kind: question ? 'question' : null,
    question_details_status: question ? 'ready' : null,
    question: question ? { text: question.text, options: question.options, fields: [] } : null,
    question_expires_at: null,
    model_selection: {
      status: 'ready',
      available: true,
      pending: false,
      input_cursor: session.selection.inputCursor,
      applied_cursor: session.selection.appliedCursor,
      requested: session.selection.requested ? choiceWire(session.selection.requested) : null,
      effective: choiceWire(session.selection.effective),
    },
  };
}

export function sessionMessageWire(message: SessionMessage): Record<string, unknown> {
  return {
    id: message.id,
    revision: message.revision,
    created_at: iso(message.createdAt),
    received_at: iso(message.receivedAt),
    role: message.role,
    author_id: message.authorId,
    client_submission_id: message.clientSubmissionId,
    source_message_id: message.sourceMessageId,
    stream_id: message.streamId,
    unavailable: message.unavailable,
    is_deleted: message.isDeleted,
    is_streaming: message.isStreaming,
    answers_question_id: message.answersQuestionId,
    content: message.content.map((item) => ({ ...item })),
  };
}

export function outputItemWire(item: OutputItem): Record<string, unknown> {
  return {
    id: item.id,
    sequence: item.sequence,
    step: item.step,
    state: item.state,
    done: item.done,
    rationale: item.rationale,
    text: item.text,
    progress: [...item.progress],
    question: item.question,
    reason: item.reason,
    delivery_reason: item.deliveryReason,
    calls: item.calls.map((call) => ({ ...call })),
    files: item.files.map((file) => ({ id: file.id, name: file.name, mime: file.mime })),
    unavailable: item.unavailable,
  };
}

/** The order of the history: by the time the agent took a message in, then by when it was made, then by id. */
export function compareMessages(a: SessionMessage, b: SessionMessage): number {
  const at = (a.receivedAt ?? a.createdAt) - (b.receivedAt ?? b.createdAt);
  if (at !== 0) return at;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

const MODE_MAX = 128;
const HEX_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** A model selection sent with a message, or the reason it is refused. */
export function parseModelChoice(args: Record<string, unknown>): ModelChoice | null | string {
  const { mode, reasoning_effort: effort, default_connection_id: connection } = args;
  if (mode === undefined && effort === undefined && connection === undefined) return null;
  if (typeof mode !== 'string' || mode.trim() === '' || mode.length > MODE_MAX) return 'mode must be non-blank text of at most 128 characters';
  if (typeof effort !== 'string' || effort === '' || effort.length > MODE_MAX || effort.trim() !== effort || /[\0\r\n\t]/.test(effort)) {
    return 'reasoning_effort must be text of at most 128 characters without surrounding blanks or control characters';
  }
  if (connection !== undefined && connection !== null && (typeof connection !== 'string' || !HEX_UUID.test(connection) || /^[0-]+$/.test(connection))) {
    return 'default_connection_id must be a UUID';
  }
  return { mode, reasoningEffort: effort, defaultConnectionId: (connection as string | null | undefined) ?? null };
}
