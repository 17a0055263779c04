import { apiFetch, versionedPath } from '@/lib/api';

import { AGENT_SESSION_VERSION, type AgentSession } from './session';

// Commands to one agent session over HTTP. A retried command keeps its request id until one attempt succeeds, so
// the service can tell a retry from a second command.

export type AgentSessionCommand =
  | { kind: 'pause' | 'resume' }
  | { kind: 'stop'; discardResponseIfEmpty?: boolean }
  | { kind: 'answer'; questionId: string; text?: string; approved?: boolean }
  | { kind: 'nudge'; text: string };

export const COMMANDS_UNAVAILABLE = 'Task controls are unavailable.';
export const UPDATE_TO_CONTROL = 'Update the app to control this task.';

function randomRequestId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const pendingIds = new Map<string, string>();

/** The request id of a command: the same for a retry of the same command until it succeeds. */
export function commandRequestId(workspaceId: string, sessionId: string, command: AgentSessionCommand): string {
  const signature = JSON.stringify([workspaceId, sessionId, command]);
  let id = pendingIds.get(signature);
  if (!id) {
    id = randomRequestId();
    pendingIds.set(signature, id);
  }
  return id;
}

export class AgentSessionCommandError extends Error {
  constructor(
    message: string,
    readonly code?: string,
  ) {
    super(message);
    this.name = 'AgentSessionCommandError';
  }
}

const basePath = (workspaceId: string, sessionId: string) =>
  versionedPath(`/api/workspaces/${encodeURIComponent(workspaceId)}/agent-sessions/${encodeURIComponent(sessionId)}`);

/** Posts one command and answers the session's snapshot; a record of another protocol version is refused. */
export async function sendAgentSessionCommand(record: Pick<AgentSession, 'version' | 'workspaceId' | 'sessionId'>, command: AgentSessionCommand): Promise<AgentSession> {
  const { workspaceId, sessionId } = record;
  if (record.version !== AGENT_SESSION_VERSION || !workspaceId || !sessionId) throw new AgentSessionCommandError(COMMANDS_UNAVAILABLE, 'session.unavailable');
  const signature = JSON.stringify([workspaceId, sessionId, command]);
  const requestId = commandRequestId(workspaceId, sessionId, command);
  const reply = await apiFetch<AgentSession>(`${basePath(workspaceId, sessionId)}/commands`, {
    method: 'POST',
    body: { ...command, version: AGENT_SESSION_VERSION, requestId },
  });
  if (reply?.version !== AGENT_SESSION_VERSION) throw new AgentSessionCommandError(UPDATE_TO_CONTROL, 'session.version');
  pendingIds.delete(signature);
  return reply;
}
