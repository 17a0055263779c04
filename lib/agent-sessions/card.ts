import { isSessionTerminal, type AgentSession, type AgentSessionSnapshot } from './session';

// A message card carries its own copy of the session; the polled record adds to it only when it is of the same
// run, and replaces its state only when it has seen at least as much output.

export interface MergedCardSession {
  record: AgentSessionSnapshot;
  /** The polled record is of this run and not behind the card. */
  current: boolean;
}

export function mergeCardSession(card: AgentSession, polled: AgentSessionSnapshot | null | undefined): MergedCardSession {
  const sameRun =
    !!polled && polled.workspaceId === card.workspaceId && polled.sessionId === card.sessionId && polled.generation === card.generation;
  if (!sameRun) return { record: card, current: false };
  const current = (polled.outputCursor ?? -1) >= (card.outputCursor ?? 0);
  return { record: current ? { ...card, ...polled } : { ...polled, ...card, commands: polled.commands }, current };
}

/** A card keeps polling its session while its own copy has not ended. */
export const cardPollsSession = (card: AgentSession | null | undefined) => !!card && !isSessionTerminal(card.state);

/** Only http(s) URLs are opened or downloaded: a signed URL of another scheme is never followed. */
export function isHttpUrl(url: unknown): url is string {
  if (typeof url !== 'string' || url === '') return false;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:';
  } catch {
    return false;
  }
}
