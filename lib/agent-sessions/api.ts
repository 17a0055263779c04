import { apiFetch, versionedPath } from '@/lib/api';
import { t } from '@/lib/i18n';

import { OUTPUT_PAGE_SIZE, type AgentOutputFile, type AgentOutputPage } from './outputs';
import { AGENT_SESSION_VERSION, type AgentSessionSnapshot } from './session';

// The session endpoints. Every reply is checked for the record protocol version before anyone reads it.

/** The code of a reply of another protocol version. */
export const SESSION_VERSION_ERROR = 'session.version';
/** The code of a command refused before any request (no record, or one of another version). */
export const SESSION_UNAVAILABLE_ERROR = 'session.unavailable';

export const UPDATE_TO_CONTROL = 'Update the app to control this task.';
export const UPDATE_TO_READ = 'Update the app to read this task.';
export const COMMANDS_UNAVAILABLE = 'Task controls are unavailable.';

export class AgentSessionError extends Error {
  constructor(
    message: string,
    readonly code: string,
  ) {
    super(message);
    this.name = 'AgentSessionError';
  }
}

/** Kept under its earlier name for the callers that send commands directly. */
export { AgentSessionError as AgentSessionCommandError };

export const updateToControlError = () => new AgentSessionError(t('agentSessions.updateToControl', UPDATE_TO_CONTROL), SESSION_VERSION_ERROR);
export const updateToReadError = () => new AgentSessionError(t('agentSessions.updateToRead', UPDATE_TO_READ), SESSION_VERSION_ERROR);
export const commandsUnavailableError = () => new AgentSessionError(t('agentSessions.controlsUnavailable', COMMANDS_UNAVAILABLE), SESSION_UNAVAILABLE_ERROR);

export function isSessionVersionError(error: unknown): boolean {
  return error instanceof AgentSessionError && error.code === SESSION_VERSION_ERROR;
}

export const agentSessionPath = (workspaceId: string, sessionId: string) =>
  versionedPath(`/api/workspaces/${encodeURIComponent(workspaceId)}/agent-sessions/${encodeURIComponent(sessionId)}`);

function checkedSnapshot(reply: AgentSessionSnapshot | null | undefined): AgentSessionSnapshot {
  if (!reply || reply.version !== AGENT_SESSION_VERSION) throw updateToControlError();
  return reply;
}

export async function getAgentSession(workspaceId: string, sessionId: string, signal?: AbortSignal): Promise<AgentSessionSnapshot> {
  return checkedSnapshot(await apiFetch<AgentSessionSnapshot>(agentSessionPath(workspaceId, sessionId), { signal }));
}

export async function postAgentSessionCommand(
  workspaceId: string,
  sessionId: string,
  body: Record<string, unknown>,
  signal?: AbortSignal,
): Promise<AgentSessionSnapshot> {
  return checkedSnapshot(
    await apiFetch<AgentSessionSnapshot>(`${agentSessionPath(workspaceId, sessionId)}/commands`, { method: 'POST', body, signal }),
  );
}

export async function getAgentOutputs(
  workspaceId: string,
  sessionId: string,
  after: number,
  limit: number = OUTPUT_PAGE_SIZE,
  signal?: AbortSignal,
): Promise<AgentOutputPage> {
  const size = Math.max(1, Math.min(OUTPUT_PAGE_SIZE, Math.floor(limit)));
  const path = `${agentSessionPath(workspaceId, sessionId)}/outputs?after=${encodeURIComponent(String(after))}&limit=${size}`;
  const page = await apiFetch<AgentOutputPage>(path, { signal });
  if (!page || page.version !== AGENT_SESSION_VERSION) throw updateToReadError();
  return { ...page, items: Array.isArray(page.items) ? page.items : [] };
}

export async function getAgentOutputFile(
  workspaceId: string,
  sessionId: string,
  sequence: number,
  name: string,
  signal?: AbortSignal,
): Promise<AgentOutputFile> {
  const path = `${agentSessionPath(workspaceId, sessionId)}/outputs/${encodeURIComponent(String(sequence))}/files/${encodeURIComponent(name)}`;
  return apiFetch<AgentOutputFile>(path, { signal });
}
