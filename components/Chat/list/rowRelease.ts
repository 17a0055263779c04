import { startTransition, useEffect, useState } from 'react';

// Rows that wait to be drawn are let through one per frame, oldest first: a page of rows arriving together is
// drawn over several frames instead of in one long task. A message row takes several milliseconds to make, so one
// a frame (60 rows a second) keeps up with fast scrolling and leaves the frame room for the list's own layout.

export const ROWS_PER_FRAME = 1;

type Release = () => void;

export interface RowReleaseQueue {
  enqueue(release: Release): () => void;
}

export function createRowReleaseQueue(
  perFrame = ROWS_PER_FRAME,
  nextFrame: (run: () => void) => void = (run) => (typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => run()) : setTimeout(run, 16)),
): RowReleaseQueue {
  const waiting = new Set<Release>();
  let scheduled = false;
  const pump = () => {
    scheduled = false;
    let released = 0;
    for (const release of waiting) {
      if (released === perFrame) break;
      waiting.delete(release);
      release();
      released += 1;
    }
    if (waiting.size > 0) schedule();
  };
  const schedule = () => {
    if (scheduled) return;
    scheduled = true;
    nextFrame(pump);
  };
  return {
    enqueue(release) {
      waiting.add(release);
      schedule();
      return () => waiting.delete(release);
    },
  };
}

/** True once the row may be drawn: at once when not deferred, else when the queue lets it through. */
export function useRowRelease(queue: RowReleaseQueue | null): boolean {
  const [ready, setReady] = useState(queue === null);
  useEffect(() => {
    if (ready || !queue) return;
    // As a transition: React may pause between the row's parts to let input and the list's layout through.
    return queue.enqueue(() => startTransition(() => setReady(true)));
  }, [ready, queue]);
  return ready;
}

// Enough for the rows a reader scrolls back over; older ones are held by the estimate again.
export const REMEMBERED_ROW_HEIGHTS = 500;

/** The last drawn height of recent rows by key, so a row drawn again holds its place while it waits. */
export class RowHeights {
  private readonly heights = new Map<string, number>();

  constructor(private readonly limit = REMEMBERED_ROW_HEIGHTS) {}

  get(key: string): number | undefined {
    return this.heights.get(key);
  }

  set(key: string, height: number): void {
    this.heights.delete(key);
    this.heights.set(key, height);
    if (this.heights.size > this.limit) this.heights.delete(this.heights.keys().next().value as string);
  }

  get size(): number {
    return this.heights.size;
  }
}
