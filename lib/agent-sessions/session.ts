// The agent session record that messages, task lists and work-session screens carry a copy of, the one rule that
// decides which of two copies is newer, and the predicates that say what a snapshot lets the user do.

export const AGENT_SESSION_VERSION = 1;

export const RUN_CREDIT_BUDGET_EXHAUSTED = 'session_credit_budget_exhausted';

export const ZERO_UUID = '00000000-0000-0000-0000-000000000000';

export type AgentSessionState = 'running' | 'waiting' | 'paused' | 'completed' | 'stopped' | 'failed';

export const AGENT_SESSION_STATES: readonly AgentSessionState[] = ['running', 'waiting', 'paused', 'completed', 'stopped', 'failed'];

export interface AgentSession {
  version?: number;
  workspaceId?: string;
  sessionId?: string;
  generation?: number;
  outputCursor?: number;
  state?: AgentSessionState | string;
  reason?: string | null;
  reasonCode?: string | null;
  resumeAvailable?: boolean;
  unsettledInvocations?: number;
  completedSteps?: number;
  needsInput?: boolean;
  workTiming?: unknown;
  canControl?: boolean;
  remote?: boolean;
  channelId?: string | null;
  [key: string]: unknown;
}

/** The commands a snapshot lets the user send now. */
export interface AgentSessionCommandFlags {
  nudge: boolean;
  answer: boolean;
  pause: boolean;
  stop: boolean;
  resume: boolean;
}

export type SessionControlName = keyof AgentSessionCommandFlags;

export interface AgentModelSelection {
  mode: string;
  reasoningEffort: string;
  defaultConnectionId?: string | null;
}

export interface AgentModelSelectionState {
  status?: string;
  available?: boolean;
  pending?: boolean;
  inputCursor?: number;
  appliedCursor?: number;
  requested?: AgentModelSelection | null;
  effective?: AgentModelSelection | null;
}

export type SessionQuestionKind = 'question' | 'approval';

export interface AgentSessionSnapshot extends AgentSession {
  acceptedCursor?: number;
  commands?: Partial<AgentSessionCommandFlags>;
  questionId?: string | null;
  questionKind?: SessionQuestionKind | string | null;
  questionDetailsStatus?: string | null;
  question?: unknown;
  questionExpiresAt?: string | null;
  modelSelection?: AgentModelSelectionState | null;
}

/** A snapshot whose command flags have been checked. */
export type UsableAgentSessionSnapshot = AgentSessionSnapshot & { commands: AgentSessionCommandFlags; state: AgentSessionState };

const TERMINAL_STATES = new Set(['completed', 'stopped', 'failed']);

export function isSessionTerminal(state: unknown): boolean {
  return typeof state === 'string' && TERMINAL_STATES.has(state);
}

export function isAgentSessionState(state: unknown): state is AgentSessionState {
  return typeof state === 'string' && (AGENT_SESSION_STATES as readonly string[]).includes(state);
}

const isSafeIntAtLeast = (value: unknown, min: number): value is number => Number.isSafeInteger(value) && (value as number) >= min;

export function isValidAgentSession(record: unknown): record is AgentSession {
  if (!record || typeof record !== 'object') return false;
  const r = record as AgentSession;
  return (
    r.version === AGENT_SESSION_VERSION &&
    isSafeIntAtLeast(r.generation, 1) &&
    isSafeIntAtLeast(r.outputCursor, 0) &&
    typeof r.workspaceId === 'string' &&
    r.workspaceId !== '' &&
    typeof r.sessionId === 'string' &&
    r.sessionId !== ''
  );
}

/** Below 0 when `a` is older than `b` (and is to be dropped); a record of another workspace never wins. */
export function compareAgentSessions(a: AgentSession | null | undefined, b: AgentSession | null | undefined): number {
  if (!a || !b || a.workspaceId !== b.workspaceId || !isValidAgentSession(a)) return -1;
  if (a.generation !== b.generation) return (a.generation as number) - ((b.generation as number) ?? 0);
  if (a.sessionId !== b.sessionId) return -1;
  return (a.outputCursor as number) - ((b.outputCursor as number) ?? 0);
}

export function isCreditBudgetPause(record: AgentSession | null | undefined): boolean {
  return !!record && record.state === 'paused' && record.reasonCode === RUN_CREDIT_BUDGET_EXHAUSTED;
}

const COMMAND_NAMES: readonly SessionControlName[] = ['nudge', 'answer', 'pause', 'stop', 'resume'];

/** A valid record in one of the six states whose five command flags are all booleans. */
export function isUsableSnapshot(snapshot: unknown): snapshot is UsableAgentSessionSnapshot {
  if (!isValidAgentSession(snapshot)) return false;
  const s = snapshot as AgentSessionSnapshot;
  if (!isAgentSessionState(s.state)) return false;
  const commands = s.commands;
  if (!commands || typeof commands !== 'object') return false;
  return COMMAND_NAMES.every((name) => typeof commands[name] === 'boolean');
}

// ---- model selection

const MAX_SELECTION_FIELD = 128;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const FORBIDDEN_EFFORT_CHARS = /[\u0000\r\n\t]/;

export function isValidModelSelection(selection: unknown): selection is AgentModelSelection {
  if (!selection || typeof selection !== 'object') return false;
  const { mode, reasoningEffort, defaultConnectionId } = selection as AgentModelSelection;
  if (typeof mode !== 'string' || mode.trim() === '' || mode.length > MAX_SELECTION_FIELD) return false;
  if (typeof reasoningEffort !== 'string' || reasoningEffort === '' || reasoningEffort.length > MAX_SELECTION_FIELD) return false;
  if (reasoningEffort.trim() !== reasoningEffort || FORBIDDEN_EFFORT_CHARS.test(reasoningEffort)) return false;
  if (defaultConnectionId === undefined || defaultConnectionId === null) return true;
  return typeof defaultConnectionId === 'string' && UUID.test(defaultConnectionId) && defaultConnectionId !== ZERO_UUID;
}

export function sameModelSelection(a: AgentModelSelection | null | undefined, b: AgentModelSelection | null | undefined): boolean {
  if (!a || !b) return a === b;
  return a.mode === b.mode && a.reasoningEffort === b.reasoningEffort && (a.defaultConnectionId ?? null) === (b.defaultConnectionId ?? null);
}

/** The snapshot's model selection, only when the service says it is ready and its fields are well formed. */
export function readyModelSelection(snapshot: AgentSessionSnapshot | null | undefined): AgentModelSelectionState | null {
  const state = snapshot?.modelSelection;
  if (!state || state.status !== 'ready') return null;
  if (typeof state.available !== 'boolean' || typeof state.pending !== 'boolean') return null;
  if (!isSafeIntAtLeast(state.inputCursor, 0) || !isSafeIntAtLeast(state.appliedCursor, 0)) return null;
  if (state.requested != null && !isValidModelSelection(state.requested)) return null;
  if (state.effective != null && !isValidModelSelection(state.effective)) return null;
  return state;
}

// ---- what a snapshot allows

export function hasSessionQuestion(snapshot: AgentSessionSnapshot | null | undefined): boolean {
  if (!snapshot) return false;
  const { questionId, questionKind } = snapshot;
  if (typeof questionId !== 'string' || questionId === '' || questionId.toLowerCase() === ZERO_UUID) return false;
  return (questionKind === 'question' || questionKind === 'approval') && !isSessionTerminal(snapshot.state);
}

/** An answer to the snapshot's question: an approval's verdict, or a question's text. */
export interface SessionAnswer {
  questionId: string;
  approved?: boolean;
  text?: string;
}

export function canAnswerSessionQuestion(snapshot: AgentSessionSnapshot | null | undefined, answer: SessionAnswer): boolean {
  if (!snapshot || !hasSessionQuestion(snapshot) || snapshot.commands?.answer !== true) return false;
  if (snapshot.questionId !== answer.questionId) return false;
  if (snapshot.questionKind === 'approval') return typeof answer.approved === 'boolean';
  return snapshot.questionDetailsStatus === 'ready' && typeof answer.text === 'string' && answer.text.trim() !== '';
}

export function canSendSessionMessage(snapshot: AgentSessionSnapshot | null | undefined): boolean {
  return snapshot?.commands?.nudge === true;
}

export function hasSessionControl(snapshot: AgentSessionSnapshot | null | undefined, command: SessionControlName): boolean {
  if (!snapshot || snapshot.commands?.[command] !== true) return false;
  if (command === 'pause') return snapshot.state === 'running' || snapshot.state === 'waiting';
  if (command === 'resume') return snapshot.state === 'paused';
  return !isSessionTerminal(snapshot.state);
}
