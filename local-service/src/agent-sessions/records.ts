import { randomUUID } from 'node:crypto';

import type { Room } from '../chat/model';
import { roomTypeLabel } from '../chat/wire';

import { DEFAULT_MODE, DEFAULT_REASONING_EFFORT, type AgentSession, type OutputItem, type SessionMessage } from './session';

// A task's text and the records a session starts with or adds as it runs: the objective and title its request
// gives, its first message, a new session, its next output and the clock of its work.

const MENTION = /\{@\}\[(?:\\.|[^\]\\])*\]\([^)]*\)/g;

/** The request without mentions of the agent. */
export const objectiveText = (text: string) => text.replace(MENTION, ' ').replace(/\s+/g, ' ').trim();

/** A message asks for work when it starts with "Please" or holds "task:". */
export function asksForTask(text: string): boolean {
  const objective = objectiveText(text);
  return /^please\b/i.test(objective) || /\btask:/i.test(objective);
}

export function titleOf(objective: string): string {
  const cut = objective.replace(/^.*?\btask:\s*/i, '').replace(/^please\s+/i, '').split('\n')[0].trim();
  const short = Array.from(cut).length > 60 ? `${Array.from(cut).slice(0, 59).join('').trimEnd()}…` : cut;
  const plain = short.replace(/[.!?]+$/, '');
  return plain ? plain[0].toUpperCase() + plain.slice(1) : 'Task';
}

type NewSessionMessage = Pick<SessionMessage, 'id' | 'createdAt' | 'receivedAt' | 'role' | 'authorId' | 'content'> & Partial<SessionMessage>;

/** A session message as first stored: unrevised, not streaming, sent by no client and answering nothing unless given. */
export const newSessionMessage = (fields: NewSessionMessage): SessionMessage => ({
  revision: 1,
  clientSubmissionId: null,
  sourceMessageId: null,
  streamId: null,
  unavailable: false,
  isDeleted: false,
  isStreaming: false,
  answersQuestionId: null,
  ...fields,
});

/** The trigger of a session as the session's own first message. */
export function triggerSessionMessage(triggerId: string, at: number, authorId: string, content: SessionMessage['content']): SessionMessage {
  return newSessionMessage({ id: triggerId, createdAt: at, receivedAt: at, role: 'user', authorId, sourceMessageId: triggerId, content });
}

export interface NewSession {
  ownerId: string;
  triggerMessage: SessionMessage;
  threadRootId: string;
  title: string;
  objective: string;
  at: number;
  runningSince: number | null;
}

/** A session that has just begun running in the room: nothing output, no question, the default model. */
export function newAgentSession(room: Room, { ownerId, triggerMessage, threadRootId, title, objective, at, runningSince }: NewSession): AgentSession {
  return {
    workspaceId: room.workspaceId,
    sessionId: randomUUID(),
    ownerId,
    roomId: room.id,
    roomName: room.name,
    roomType: roomTypeLabel(room),
    triggerId: triggerMessage.id,
    threadRootId,
    answerId: null,
    title,
    objective,
    generation: 1,
    outputCursor: 0,
    acceptedCursor: 0,
    state: 'running',
    reason: '',
    reasonCode: '',
    resumeAvailable: false,
    unsettledInvocations: 0,
    completedSteps: 0,
    question: null,
    createdAt: at,
    updatedAt: at,
    startedAt: at,
    completedAt: null,
    elapsedMs: 0,
    runningSince,
    outputs: [],
    messages: [],
    triggerMessage,
    requests: new Map(),
    selection: { requested: null, effective: { mode: DEFAULT_MODE, reasoningEffort: DEFAULT_REASONING_EFFORT, defaultConnectionId: null }, inputCursor: 0, appliedCursor: 0 },
    ran: [],
  };
}

export type NewOutput = Partial<OutputItem> & Pick<OutputItem, 'step' | 'calls'>;

/** Adds the session's next output, numbered by its output cursor: a finished step unless `item` says otherwise. */
export function pushOutput(session: AgentSession, item: NewOutput): OutputItem {
  session.outputCursor += 1;
  const output: OutputItem = {
    id: `${session.sessionId}:${session.outputCursor}`,
    sequence: session.outputCursor,
    state: 'completed',
    done: true,
    rationale: '',
    text: '',
    progress: [],
    question: null,
    reason: '',
    deliveryReason: '',
    files: [],
    unavailable: false,
    ...item,
  };
  session.outputs.push(output);
  return output;
}

/** The session stops working: the time it ran is added to its work timing. */
export function stopClock(session: AgentSession, now: number): void {
  if (session.runningSince !== null) session.elapsedMs += Math.max(0, now - session.runningSince);
  session.runningSince = null;
}
