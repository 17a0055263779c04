import { progress, type RunProgress, type ScheduledTask, type ScheduledTaskRun } from './types';

// Following a run started with "Run now". First the task is re-read until its latest run is a new one (the
// service may queue the run); then a task run is followed until it has finished. The pace slows down the longer
// it takes and gives up at the end of its window.

export type PendingRunKind = 'send' | 'run';

interface Pace {
  fastMs: number;
  fastForMs: number;
  slowMs: number;
  maxMs: number;
}

export const WAIT_FOR_RUN_PACE: Record<PendingRunKind, Pace> = {
  send: { fastMs: 2000, fastForMs: 30000, slowMs: 5000, maxMs: 600000 },
  run: { fastMs: 3000, fastForMs: 60000, slowMs: 10000, maxMs: 600000 },
};

export const FOLLOW_RUN_PACE: Pace = { fastMs: 5000, fastForMs: 120000, slowMs: 15000, maxMs: 1800000 };

/** The wait before the next read, `elapsedMs` after the start; undefined once the window is over. */
export function nextDelay(pace: Pace, elapsedMs: number): number | undefined {
  const delay = elapsedMs < pace.fastForMs ? pace.fastMs : pace.slowMs;
  return elapsedMs + delay > pace.maxMs ? undefined : delay;
}

/** The same run: the same time and the same input. */
export function sameRun(a: ScheduledTaskRun | null | undefined, b: ScheduledTaskRun | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  return a.at === b.at && (a.run?.inputId ?? null) === (b.run?.inputId ?? null);
}

/** A followed run is over when it failed, or succeeded with a message posted. */
export function runFinished(run: ScheduledTaskRun): boolean {
  const value = progress(run);
  if (value === 'failed') return true;
  return value === 'succeeded' && (!!run.messageId || !!run.publishedMessageId || run.silent === true || run.deliveryStatus === 'posted');
}

export interface PendingRunDeps {
  /** Reads the task again (and merges it into the cache). */
  readTask(): Promise<ScheduledTask | undefined>;
  /** Reads the current status of the run (and merges it into the cache). */
  readRun(run: ScheduledTaskRun): Promise<ScheduledTaskRun | undefined>;
  now(): number;
  setTimer(fn: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export type PendingRunPhase = 'waiting' | 'following';

export interface PendingRunState {
  kind: PendingRunKind;
  phase: PendingRunPhase;
  run?: ScheduledTaskRun;
}

export type PendingRunEnd =
  | { status: 'finished'; kind: PendingRunKind; run: ScheduledTaskRun; progress: RunProgress | undefined }
  | { status: 'gaveUp'; kind: PendingRunKind; run?: ScheduledTaskRun };

/**
 * One pending run of one task. `start` is given the run the task showed before "Run now", and the run of the
 * reply when the reply already knows it.
 */
export class PendingRunFollower {
  private timer: unknown;
  private startedAt = 0;
  // Bumped by start and stop: a read that comes back for an earlier start is dropped.
  private generation = 0;
  state: PendingRunState | undefined;

  constructor(
    private readonly deps: PendingRunDeps,
    private readonly onChange: (state: PendingRunState | undefined) => void,
    private readonly onEnd: (end: PendingRunEnd) => void,
  ) {}

  start(kind: PendingRunKind, before: ScheduledTaskRun | null | undefined, known: ScheduledTaskRun | null | undefined): void {
    this.stop();
    if (known) {
      this.follow(kind, known);
      return;
    }
    this.set({ kind, phase: 'waiting' });
    this.startedAt = this.deps.now();
    this.schedule(WAIT_FOR_RUN_PACE[kind], async (current) => {
      const task = await this.deps.readTask();
      if (!current()) return true;
      const last = task?.last;
      if (last && !sameRun(last, before)) {
        this.follow(kind, last);
        return true;
      }
      return false;
    });
  }

  stop(): void {
    this.generation += 1;
    if (this.timer !== undefined) this.deps.clearTimer(this.timer);
    this.timer = undefined;
    this.set(undefined);
  }

  private follow(kind: PendingRunKind, run: ScheduledTaskRun): void {
    // A message whose delivery is still pending is followed like a task run.
    if (runFinished(run)) {
      this.finish(kind, run);
      return;
    }
    this.set({ kind, phase: 'following', run });
    this.startedAt = this.deps.now();
    let current = run;
    this.schedule(FOLLOW_RUN_PACE, async (isCurrent) => {
      const next = await this.deps.readRun(current);
      if (!isCurrent()) return true;
      if (next) current = next;
      this.set({ kind, phase: 'following', run: current });
      if (runFinished(current)) {
        this.finish(kind, current);
        return true;
      }
      return false;
    }, () => current);
  }

  private finish(kind: PendingRunKind, run: ScheduledTaskRun): void {
    this.set(undefined);
    this.onEnd({ status: 'finished', kind, run, progress: progress(run) });
  }

  /** Runs `step` at the pace until it reports done or the window ends. */
  private schedule(pace: Pace, step: (current: () => boolean) => Promise<boolean>, lastRun?: () => ScheduledTaskRun | undefined): void {
    const generation = this.generation;
    const plan = () => {
      const delay = nextDelay(pace, this.deps.now() - this.startedAt);
      if (delay === undefined) {
        const kind = this.state?.kind ?? 'send';
        this.set(undefined);
        this.onEnd({ status: 'gaveUp', kind, run: lastRun?.() });
        return;
      }
      this.timer = this.deps.setTimer(() => {
        this.timer = undefined;
        const current = () => generation === this.generation;
        step(current)
          .catch(() => false)
          .then((done) => {
            if (!done && current()) plan();
          });
      }, delay);
    };
    plan();
  }

  private set(state: PendingRunState | undefined): void {
    this.state = state;
    this.onChange(state);
  }
}
