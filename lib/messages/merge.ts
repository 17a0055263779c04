import { compareAgentSessions, isSessionTerminal, isValidAgentSession, type AgentSession } from '@/lib/agent-sessions';

import { EMessageRole, type AgentSessionSummary, type ContentItem, type Message } from './types';

// How two copies of one message are merged: the service's copy against the stored one, reactions by their time,
// the agent's summary and the thread root's work session by their revisions.

// ---- time in microseconds

const FRACTION = /T[^.]*\.(\d+)/;

/** An ISO time in microseconds: the parsed milliseconds times 1000 plus the 4th to 6th fraction digits; 0 when unusable. */
export function toMicroseconds(value: string | null | undefined): number {
  if (typeof value !== 'string' || value === '') return 0;
  const fraction = FRACTION.exec(value)?.[1] ?? '';
  // Date parsing differs between engines beyond milliseconds: parse with at most three fraction digits.
  const text = fraction.length > 3 ? value.replace(`.${fraction}`, `.${fraction.slice(0, 3)}`) : value;
  const ms = Date.parse(text);
  if (Number.isNaN(ms)) return 0;
  const extra = fraction.length > 3 ? Number(fraction.slice(3, 6).padEnd(3, '0')) : 0;
  return ms * 1000 + extra;
}

// ---- reactions

type ReactionFields = Pick<Message, 'reactions' | 'updatedAt'>;

/** The reactions and their time that two copies leave: the later copy wins; both 0 goes to the incoming copy. */
export function mergeReactions(stored: ReactionFields, incoming: ReactionFields): ReactionFields {
  const s = toMicroseconds(stored.updatedAt);
  const i = toMicroseconds(incoming.updatedAt);
  const incomingWins = i > s || (i === 0 && s === 0);
  const [first, second] = incomingWins ? [incoming, stored] : [stored, incoming];
  return {
    reactions: first.reactions !== undefined ? first.reactions : second.reactions,
    updatedAt: first.updatedAt !== undefined ? first.updatedAt : second.updatedAt,
  };
}

// ---- agent session summary

type SessionFields = Pick<Message, 'agentSession' | 'agentSessionSummary'>;

function sameSession(a: AgentSession | null | undefined, b: AgentSession | null | undefined): boolean {
  if (!a || !b) return true;
  return a.workspaceId === b.workspaceId && a.sessionId === b.sessionId && a.generation === b.generation;
}

function validStoredSummary(stored: SessionFields, incoming: SessionFields): AgentSessionSummary | null | undefined {
  const before = stored.agentSession;
  const now = incoming.agentSession ?? stored.agentSession;
  if (!sameSession(before, now)) return undefined;
  if (before && now && isSessionTerminal(before.state) && !isSessionTerminal(now.state)) return undefined;
  return stored.agentSessionSummary;
}

/** The summary of the agent's answer that a merge keeps; `undefined` means none is set. */
export function mergeWorkSessionSummary(
  stored: SessionFields,
  incoming: SessionFields & { [key: string]: unknown },
  authoritative = false,
): AgentSessionSummary | null | undefined {
  const kept = validStoredSummary(stored, incoming);
  const summary = incoming.agentSessionSummary;
  if (summary === null) return null;
  if (summary === undefined) return authoritative ? undefined : kept;
  const session = incoming.agentSession ?? stored.agentSession;
  if (!isValidAgentSession(session)) return kept;
  const { revision } = summary;
  const usable =
    !!summary.responseId &&
    Number.isSafeInteger(revision) &&
    (revision as number) >= 1 &&
    revision === session.outputCursor &&
    summary.state === session.state;
  return usable ? summary : kept;
}

// ---- the thread root's work session

type RootSessionFields = Pick<Message, 'replyRootMessageWorkSession' | 'replyRootMessageWorkSessionRevision'>;

const revisionOf = (value: unknown): number | undefined => (typeof value === 'number' ? value : undefined);

/** The work-session pair a thread root keeps; `undefined` fields mean none is set. */
export function mergeReplyRootWorkSession(
  stored: RootSessionFields,
  incoming: RootSessionFields,
  authoritative = false,
): RootSessionFields {
  const storedPair: RootSessionFields = {
    replyRootMessageWorkSession: stored.replyRootMessageWorkSession,
    replyRootMessageWorkSessionRevision: stored.replyRootMessageWorkSessionRevision,
  };
  const incomingRevision = incoming.replyRootMessageWorkSessionRevision;
  const storedRevision = revisionOf(stored.replyRootMessageWorkSessionRevision);
  if (incomingRevision === undefined || incomingRevision === null) {
    if (authoritative && storedRevision === undefined) return { replyRootMessageWorkSession: undefined, replyRootMessageWorkSessionRevision: undefined };
    return storedPair;
  }
  const before = stored.replyRootMessageWorkSession;
  const after = incoming.replyRootMessageWorkSession;
  if (
    authoritative &&
    incomingRevision === storedRevision &&
    before &&
    !before.title &&
    after?.title &&
    after.sessionId === before.sessionId &&
    after.workspaceId === before.workspaceId
  ) {
    return { ...storedPair, replyRootMessageWorkSession: { ...before, title: after.title } };
  }
  const newer = Number.isSafeInteger(incomingRevision) && incomingRevision >= 1 && incomingRevision > (storedRevision ?? 0);
  if (newer && (authoritative || !!after)) {
    return { replyRootMessageWorkSession: after, replyRootMessageWorkSessionRevision: incomingRevision };
  }
  return storedPair;
}

// ---- server merge

function setOrDelete<K extends keyof Message>(target: Message, key: K, value: Message[K] | undefined): void {
  if (value === undefined) delete target[key];
  else target[key] = value;
}

/**
 * The stored result of a copy from the service against the stored copy. Returns the stored copy itself when it
 * stays as it is.
 */
export function mergeServerMessage(stored: Message | undefined, incoming: Message, authoritative = true): Message {
  if (!stored || stored.isEphemeral || incoming.isEphemeral) return incoming;
  if (stored.agentSession && incoming.agentSession && compareAgentSessions(incoming.agentSession, stored.agentSession) < 0) return stored;

  const result: Message = { ...incoming };
  setOrDelete(result, 'agentSession', incoming.agentSession ?? stored.agentSession ?? undefined);
  setOrDelete(result, 'agentSessionSummary', mergeWorkSessionSummary(stored, incoming, authoritative));
  const root = mergeReplyRootWorkSession(stored, incoming, authoritative);
  setOrDelete(result, 'replyRootMessageWorkSession', root.replyRootMessageWorkSession);
  setOrDelete(result, 'replyRootMessageWorkSessionRevision', root.replyRootMessageWorkSessionRevision);

  const storedEdit = toMicroseconds(stored.editedAt);
  const incomingEdit = toMicroseconds(incoming.editedAt);
  if (storedEdit > incomingEdit || (storedEdit === incomingEdit && !!stored.agentSession && !incoming.agentSession)) {
    result.content = stored.content;
    setOrDelete(result, 'editedAt', stored.editedAt);
    setOrDelete(result, 'groundingMetadata', stored.groundingMetadata);
  }
  const reactions = mergeReactions(stored, incoming);
  setOrDelete(result, 'reactions', reactions.reactions);
  setOrDelete(result, 'updatedAt', reactions.updatedAt);
  if (stored.isDeleted || incoming.isDeleted) result.isDeleted = true;
  return result;
}

/** A whole-message write is skipped when it would drop the stored copy's agent session or replace it with an older one. */
export function keepsStoredSession(stored: Message | undefined, next: Message): boolean {
  if (!stored?.agentSession) return false;
  return !next.agentSession || compareAgentSessions(next.agentSession, stored.agentSession) < 0;
}

// ---- work sessions

const AGENT_LOOP_ROUTE = 'agent_loop';

/** The agent session id of an assistant message whose work can be shown as a work session. */
export function getWorkSessionId(message: Message | undefined): string | undefined {
  if (!message || message.role !== EMessageRole.Assistant || message.isDeleted) return undefined;
  const session = message.agentSession;
  if (!isValidAgentSession(session)) return undefined;
  const summary = message.agentSessionSummary;
  const revision = summary?.revision;
  if (summary?.responseId && Number.isSafeInteger(revision) && (revision as number) >= 1 && (revision as number) <= (session.outputCursor as number)) {
    return session.sessionId;
  }
  if (message.isEphemeral && summary !== null) {
    const rationale = [...(message.content ?? [])].reverse().find((item) => item.msgType === 'router_rationale');
    if (rationale?.routingRoute === AGENT_LOOP_ROUTE) return session.sessionId;
  }
  return undefined;
}

export const LIVE_PROGRESS_MAX_CHARS = 1024;

/** The last progress line of a live session: plain text items outside steps, trimmed and cut to 1024 characters. */
export function getLiveWorkSessionProgress(source: readonly ContentItem[] | Pick<Message, 'content'> | null | undefined): string | undefined {
  const content = Array.isArray(source) ? source : ((source as Pick<Message, 'content'> | null | undefined)?.content ?? []);
  let last: string | undefined;
  let inStep = false;
  for (const item of content) {
    if (item.liveOnly) continue;
    if (inStep) {
      if (item.msgType === 'step_end' || item.msgType === 'step_failed') inStep = false;
      continue;
    }
    if (item.msgType === 'step_start') {
      inStep = true;
      continue;
    }
    if (item.msgType) continue;
    if (typeof item.text === 'string' && item.text.trim() !== '') last = item.text;
  }
  if (last === undefined) return undefined;
  const line = last.trim();
  // Cut by code points, so an emoji at the edge is not split in half.
  return line.length <= LIVE_PROGRESS_MAX_CHARS ? line : Array.from(line).slice(0, LIVE_PROGRESS_MAX_CHARS).join('');
}
