// AI answers stream in chunks far faster than a list can re-render: each answer applies a chunk at most once per
// interval, keeping only the newest one in between, and one timer serves every answer of the conversation.

export const AI_CHUNK_FLUSH_INTERVAL_MS = 50;

export interface CoalescerClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realClock: CoalescerClock = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Applies a chunk; false when it was ignored (its time is then not recorded). */
export type ApplyChunk<C> = (triggeringMessageId: string, chunk: C) => boolean;

export class ChunkCoalescer<C> {
  private readonly pending = new Map<string, C>();
  private readonly lastApplied = new Map<string, number>();
  private timer: { handle: unknown; due: number } | null = null;

  constructor(
    private readonly apply: ApplyChunk<C>,
    private readonly clock: CoalescerClock = realClock,
    private readonly interval = AI_CHUNK_FLUSH_INTERVAL_MS,
  ) {}

  push(trigger: string, chunk: C): void {
    const last = this.lastApplied.get(trigger);
    const now = this.clock.now();
    if (last === undefined || now - last >= this.interval) {
      this.pending.delete(trigger);
      this.run(trigger, chunk, now);
      this.arm();
      return;
    }
    this.pending.set(trigger, chunk);
    this.arm();
  }

  /** Applies the trigger's pending chunk now, if there is one. */
  flush(trigger: string): void {
    const chunk = this.pending.get(trigger);
    if (chunk === undefined) return;
    this.pending.delete(trigger);
    this.run(trigger, chunk, this.clock.now());
    this.arm();
  }

  hasPending(trigger: string): boolean {
    return this.pending.has(trigger);
  }

  drop(trigger: string): void {
    if (this.pending.delete(trigger)) this.arm();
  }

  forgetFlushTime(trigger: string): void {
    this.lastApplied.delete(trigger);
  }

  /** Pending chunk and flush time of one trigger. */
  reset(trigger: string): void {
    this.lastApplied.delete(trigger);
    this.drop(trigger);
  }

  clear(): void {
    this.pending.clear();
    this.lastApplied.clear();
    this.disarm();
  }

  private run(trigger: string, chunk: C, now: number): void {
    if (this.apply(trigger, chunk)) this.lastApplied.set(trigger, now);
  }

  private dueOf(trigger: string): number {
    return (this.lastApplied.get(trigger) ?? -Infinity) + this.interval;
  }

  private disarm(): void {
    if (!this.timer) return;
    this.clock.clearTimeout(this.timer.handle);
    this.timer = null;
  }

  private arm(): void {
    if (this.pending.size === 0) {
      this.disarm();
      return;
    }
    let due = Infinity;
    for (const trigger of this.pending.keys()) due = Math.min(due, this.dueOf(trigger));
    const now = this.clock.now();
    const at = Math.max(due, now + 1);
    if (this.timer && this.timer.due === at) return;
    this.disarm();
    this.timer = { due: at, handle: this.clock.setTimeout(() => this.fire(), at - now) };
  }

  private fire(): void {
    this.timer = null;
    const now = this.clock.now();
    for (const [trigger, chunk] of [...this.pending]) {
      if (this.dueOf(trigger) > now) continue;
      this.pending.delete(trigger);
      this.run(trigger, chunk, now);
    }
    this.arm();
  }
}
