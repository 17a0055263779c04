import { INITIAL_BUFFER_SIZE, MAX_QUEUE_SIZE, OUTPUT_SAMPLE_RATE, QUEUE_KEEP_ON_OVERFLOW } from './constants';

/** What the queue needs of an audio output: a clock in seconds and one scheduled buffer at a time. */
export interface AudioOutput {
  currentTime(): number;
  play(samples: Float32Array, startAt: number, onEnded: () => void): { stop(): void };
}

export interface PlaybackSnapshot {
  isPlaying: boolean;
  isBuffering: boolean;
  queued: number;
}

// The service's answer arrives in small buffers; they are held until a few are in (or the turn is complete) and
// then played back to back, each starting when the previous one ends.
export class PlaybackQueue {
  private queue: Float32Array[] = [];
  private playing = false;
  private current: { stop(): void } | null = null;
  private nextStartTime = 0;
  private generation = 0;
  private listeners = new Set<() => void>();
  private snapshot: PlaybackSnapshot = { isPlaying: false, isBuffering: false, queued: 0 };

  constructor(
    private readonly output: () => AudioOutput,
    private readonly warn: (message: string) => void = () => undefined,
  ) {}

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = () => this.snapshot;

  enqueue(samples: Float32Array): void {
    if (this.queue.length >= MAX_QUEUE_SIZE) {
      this.queue = this.queue.slice(-QUEUE_KEEP_ON_OVERFLOW);
      this.warn('Audio queue overflow, dropped old chunks');
    }
    this.queue.push(samples);
    if (!this.playing && this.queue.length >= INITIAL_BUFFER_SIZE) this.playNext();
    this.publish();
  }

  /** The turn is complete: play what is queued even below the initial buffer. */
  flush(): void {
    if (!this.playing && this.queue.length > 0) this.playNext();
    this.publish();
  }

  /** Drops what is queued; the buffer playing now finishes. */
  clear(): void {
    this.queue = [];
    this.nextStartTime = this.tryTime();
    this.publish();
  }

  /** Stops the current buffer and empties the queue. */
  stop(): void {
    this.generation += 1;
    this.queue = [];
    const current = this.current;
    this.current = null;
    this.playing = false;
    this.nextStartTime = 0;
    try {
      current?.stop();
    } catch {
      // already ended
    }
    this.publish();
  }

  queuedBuffers(): readonly Float32Array[] {
    return this.queue;
  }

  private tryTime(): number {
    try {
      return this.output().currentTime();
    } catch {
      return 0;
    }
  }

  private playNext(): void {
    const next = this.queue.shift();
    if (!next) {
      this.playing = false;
      this.current = null;
      this.publish();
      return;
    }
    const output = this.output();
    const startAt = Math.max(output.currentTime(), this.nextStartTime);
    this.nextStartTime = startAt + next.length / OUTPUT_SAMPLE_RATE;
    this.playing = true;
    const generation = this.generation;
    this.current = output.play(next, startAt, () => {
      if (generation !== this.generation) return;
      this.playNext();
    });
  }

  private publish(): void {
    const snapshot = { isPlaying: this.playing, isBuffering: !this.playing && this.queue.length > 0, queued: this.queue.length };
    const old = this.snapshot;
    if (old.isPlaying === snapshot.isPlaying && old.isBuffering === snapshot.isBuffering && old.queued === snapshot.queued) return;
    this.snapshot = snapshot;
    for (const listener of this.listeners) listener();
  }
}
