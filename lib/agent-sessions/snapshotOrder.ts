import { compareAgentSessions, type AgentSession, type UsableAgentSessionSnapshot } from './session';

// What the control channel has seen of the session, so that a snapshot it takes is never older than one seen or
// held before, by record order and by accepted cursor.

const cursorOf = (record: { acceptedCursor?: unknown } | null | undefined): number => (typeof record?.acceptedCursor === 'number' ? record.acceptedCursor : -1);

export class SnapshotOrder {
  private newestSeen: AgentSession | null = null;
  private highestAcceptedCursor = -1;

  /** Whether `snapshot` may take the place of `held`. */
  admits(snapshot: UsableAgentSessionSnapshot, held: UsableAgentSessionSnapshot | null): boolean {
    const cursor = cursorOf(snapshot);
    if (this.newestSeen && compareAgentSessions(snapshot, this.newestSeen) < 0) return false;
    if (cursor < this.highestAcceptedCursor) return false;
    if (held) {
      if (compareAgentSessions(snapshot, held) < 0) return false;
      if (cursor < cursorOf(held)) return false;
    }
    return true;
  }

  /** A snapshot was taken. */
  took(snapshot: UsableAgentSessionSnapshot): void {
    this.newestSeen = snapshot;
    this.highestAcceptedCursor = Math.max(this.highestAcceptedCursor, cursorOf(snapshot));
  }

  /** A snapshot made from the held one and a command's effect: remembered where it is the newest. */
  tookMerged(snapshot: UsableAgentSessionSnapshot): void {
    this.newestSeen = compareAgentSessions(snapshot, this.newestSeen) >= 0 ? snapshot : this.newestSeen;
    this.highestAcceptedCursor = Math.max(this.highestAcceptedCursor, cursorOf(snapshot));
  }

  /** Whether a record of this session is newer than any seen. */
  isNewer(record: AgentSession): boolean {
    return !this.newestSeen || compareAgentSessions(record, this.newestSeen) > 0;
  }

  isCursorAhead(cursor: number | undefined): boolean {
    return cursor !== undefined && cursor > this.highestAcceptedCursor;
  }
}

/**
 * A snapshot read while a command ran may predate it: the held one with the state and cursors of the command's
 * confirmation.
 */
export const withCommandEffect = (held: UsableAgentSessionSnapshot, confirmed: UsableAgentSessionSnapshot): UsableAgentSessionSnapshot =>
  ({
    ...held,
    generation: confirmed.generation,
    outputCursor: confirmed.outputCursor,
    acceptedCursor: confirmed.acceptedCursor,
    state: confirmed.state,
    reason: confirmed.reason,
  }) as UsableAgentSessionSnapshot;
