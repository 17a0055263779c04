import { AGENT_SESSION_VERSION, type AgentSession, type AgentSessionSnapshot } from './session';
import { commandsUnavailableError, postAgentSessionCommand } from './api';

// Commands to one agent session over HTTP. A retried command keeps its request id until one attempt succeeds, so
// the service can tell a retry from a second command.

export type AgentSessionCommand =
  | { kind: 'pause' | 'resume' }
  | { kind: 'stop'; discardResponseIfEmpty?: boolean }
  | { kind: 'answer'; questionId: string; text?: string; approved?: boolean }
  | { kind: 'nudge'; text: string };

/** Answers and directions are cut to this many characters. */
export const MAX_SESSION_INPUT_LENGTH = 16384;

/** A random version-4 UUID. */
export function randomRequestId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const pendingIds = new Map<string, string>();

const signatureOf = (workspaceId: string, sessionId: string, command: AgentSessionCommand) => JSON.stringify([workspaceId, sessionId, command]);

/** The request id of a command: the same for a retry of the same command until it succeeds. */
export function commandRequestId(workspaceId: string, sessionId: string, command: AgentSessionCommand): string {
  const signature = signatureOf(workspaceId, sessionId, command);
  let id = pendingIds.get(signature);
  if (!id) {
    id = randomRequestId();
    pendingIds.set(signature, id);
  }
  return id;
}

/** Forgets the request id of a command that succeeded: the next one is a new command. */
export function forgetCommandRequestId(workspaceId: string, sessionId: string, command: AgentSessionCommand): void {
  pendingIds.delete(signatureOf(workspaceId, sessionId, command));
}

type CommandTarget = Pick<AgentSession, 'version' | 'workspaceId' | 'sessionId'>;

/** Posts one command and answers the session's snapshot; a record of another protocol version is refused. */
export async function sendAgentSessionCommand(record: CommandTarget | null | undefined, command: AgentSessionCommand): Promise<AgentSessionSnapshot> {
  const workspaceId = record?.workspaceId;
  const sessionId = record?.sessionId;
  if (!record || record.version !== AGENT_SESSION_VERSION || !workspaceId || !sessionId) throw commandsUnavailableError();
  const requestId = commandRequestId(workspaceId, sessionId, command);
  const reply = await postAgentSessionCommand(workspaceId, sessionId, { ...command, version: AGENT_SESSION_VERSION, requestId });
  forgetCommandRequestId(workspaceId, sessionId, command);
  return reply;
}
