// The controller's bookkeeping that outlives single events: ordered response phases and maps of recent marks that
// are pruned by age.

export enum EResponsePhase {
  None = 0,
  StatusUpdate_Pending = 1,
  StatusUpdate_Thinking = 2,
  StatusUpdate_Progress = 3,
  MessageContent_Chunk = 4,
  MessageContent_Complete = 5,
}

export const PRUNE_INTERVAL_MS = 10000;
export const MARK_TTL_MS = 30000;

/** Keys with the time they were recorded; entries older than the window are pruned. */
export class TimedMarks {
  private readonly marks = new Map<string, number>();

  constructor(private readonly now: () => number = Date.now) {}

  has(key: string): boolean {
    return this.marks.has(key);
  }

  add(key: string): void {
    this.marks.set(key, this.now());
  }

  delete(key: string): void {
    this.marks.delete(key);
  }

  deleteWhere(test: (key: string) => boolean): void {
    for (const key of [...this.marks.keys()]) if (test(key)) this.marks.delete(key);
  }

  clear(): void {
    this.marks.clear();
  }

  prune(maxAgeMs = MARK_TTL_MS): void {
    const now = this.now();
    for (const [key, at] of [...this.marks]) if (now - at > maxAgeMs) this.marks.delete(key);
  }
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** A channel id that came from the service, accepted only as a UUID. */
export function acceptedChannelId(value: unknown): string | undefined {
  return typeof value === 'string' && UUID.test(value) ? value : undefined;
}
