// The agent session record that messages, task lists and work-session screens carry a copy of, and the one rule
// that decides which of two copies is newer.

export const AGENT_SESSION_VERSION = 1;

export type AgentSessionState = 'running' | 'waiting' | 'paused' | 'completed' | 'stopped' | 'failed';

export interface AgentSession {
  version?: number;
  workspaceId?: string;
  sessionId?: string;
  generation?: number;
  outputCursor?: number;
  state?: AgentSessionState | string;
  reason?: string;
  reasonCode?: string;
  [key: string]: unknown;
}

const TERMINAL_STATES = new Set(['completed', 'stopped', 'failed']);

export function isSessionTerminal(state: unknown): boolean {
  return typeof state === 'string' && TERMINAL_STATES.has(state);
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
