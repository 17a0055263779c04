import type { ManagedTimerId, TimeoutCallback, TimeoutProvider } from '@tanstack/react-query';

// Long timers (garbage collection of thousands of restored queries) share one platform timer per
// second of deadline; short ones (retries, refetch intervals) keep their own.
export const COALESCE_FROM_MS = 10000;
export const COALESCE_GRAIN_MS = 1000;
const MAX_PLATFORM_DELAY = 2147483647;

interface Bucket {
  handle: ReturnType<typeof setTimeout>;
  callbacks: Map<number, TimeoutCallback>;
}

export function createCoalescingTimeoutProvider(now: () => number = Date.now): TimeoutProvider<number> {
  let nextId = 1;
  const short = new Map<number, ReturnType<typeof setTimeout>>();
  const intervals = new Map<number, ReturnType<typeof setInterval>>();
  const buckets = new Map<number, Bucket>();
  const bucketOf = new Map<number, number>();

  function arm(deadline: number): ReturnType<typeof setTimeout> {
    const wait = Math.min(Math.max(0, deadline - now()), MAX_PLATFORM_DELAY);
    return setTimeout(() => fire(deadline), wait);
  }

  function fire(deadline: number) {
    const bucket = buckets.get(deadline);
    if (!bucket) return;
    if (now() < deadline) {
      bucket.handle = arm(deadline);
      return;
    }
    buckets.delete(deadline);
    for (const [id, cb] of bucket.callbacks) {
      bucketOf.delete(id);
      cb();
    }
  }

  return {
    setTimeout(callback, delay) {
      const id = nextId++;
      if (!(delay >= COALESCE_FROM_MS)) {
        short.set(
          id,
          setTimeout(() => {
            short.delete(id);
            callback();
          }, delay),
        );
        return id;
      }
      const deadline = Math.ceil((now() + delay) / COALESCE_GRAIN_MS) * COALESCE_GRAIN_MS;
      let bucket = buckets.get(deadline);
      if (!bucket) {
        bucket = { handle: arm(deadline), callbacks: new Map() };
        buckets.set(deadline, bucket);
      }
      bucket.callbacks.set(id, callback);
      bucketOf.set(id, deadline);
      return id;
    },
    clearTimeout(id) {
      if (id === undefined) return;
      const handle = short.get(id);
      if (handle !== undefined) {
        clearTimeout(handle);
        short.delete(id);
        return;
      }
      const deadline = bucketOf.get(id);
      if (deadline === undefined) return;
      bucketOf.delete(id);
      const bucket = buckets.get(deadline);
      if (!bucket) return;
      bucket.callbacks.delete(id);
      if (bucket.callbacks.size === 0) {
        clearTimeout(bucket.handle);
        buckets.delete(deadline);
      }
    },
    setInterval(callback, delay) {
      const id = nextId++;
      intervals.set(id, setInterval(callback, delay));
      return id;
    },
    clearInterval(id) {
      if (id === undefined) return;
      const handle = intervals.get(id);
      if (handle !== undefined) clearInterval(handle);
      intervals.delete(id);
    },
  };
}

export type { ManagedTimerId };
