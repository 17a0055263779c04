import type { ManagedTimerId, TimeoutCallback, TimeoutProvider } from '@tanstack/react-query';

// Long timers (garbage collection of thousands of restored queries) share one platform timer per
// second of deadline; short ones (retries, refetch intervals) keep their own.
export const COALESCE_FROM_MS = 10000;
export const COALESCE_GRAIN_MS = 1000;
const MAX_PLATFORM_DELAY = 2147483647;
// A long timer's id is its bucket's serial times SLOTS plus its slot in the bucket, so setting one
// is an array push and clearing one needs no per-timer map: a restore sets thousands at once.
const SLOTS = 2 ** 22;

interface Bucket {
  serial: number;
  deadline: number;
  handle: ReturnType<typeof setTimeout> | undefined;
  callbacks: (TimeoutCallback | undefined)[];
  live: number;
}

export function createCoalescingTimeoutProvider(now: () => number = Date.now): TimeoutProvider<number> {
  // Short timers and intervals count down from -1 so they never meet a long timer's id.
  let nextShortId = -1;
  let nextSerial = 1;
  const short = new Map<number, ReturnType<typeof setTimeout>>();
  const intervals = new Map<number, ReturnType<typeof setInterval>>();
  // Buckets still taking timers, by deadline; every bucket not yet fired, by serial.
  const open = new Map<number, Bucket>();
  const bySerial = new Map<number, Bucket>();

  function arm(bucket: Bucket) {
    const wait = Math.min(Math.max(0, bucket.deadline - now()), MAX_PLATFORM_DELAY);
    bucket.handle = setTimeout(() => fire(bucket), wait);
  }

  function close(bucket: Bucket) {
    if (open.get(bucket.deadline) === bucket) open.delete(bucket.deadline);
    bySerial.delete(bucket.serial);
  }

  function fire(bucket: Bucket) {
    if (now() < bucket.deadline) {
      arm(bucket);
      return;
    }
    bucket.handle = undefined;
    if (open.get(bucket.deadline) === bucket) open.delete(bucket.deadline);
    // Stays findable while firing so a callback can still clear one that has not run yet.
    const { callbacks } = bucket;
    for (let slot = 0; slot < callbacks.length; slot++) {
      const cb = callbacks[slot];
      if (cb === undefined) continue;
      callbacks[slot] = undefined;
      bucket.live--;
      cb();
    }
    bySerial.delete(bucket.serial);
  }

  return {
    setTimeout(callback, delay) {
      if (!(delay >= COALESCE_FROM_MS)) {
        const id = nextShortId--;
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
      let bucket = open.get(deadline);
      if (bucket === undefined || bucket.callbacks.length === SLOTS) {
        bucket = { serial: nextSerial++, deadline, handle: undefined, callbacks: [], live: 0 };
        open.set(deadline, bucket);
        bySerial.set(bucket.serial, bucket);
        arm(bucket);
      }
      bucket.live++;
      return bucket.serial * SLOTS + bucket.callbacks.push(callback) - 1;
    },
    clearTimeout(id) {
      if (id === undefined) return;
      if (id < 0) {
        const handle = short.get(id);
        if (handle !== undefined) {
          clearTimeout(handle);
          short.delete(id);
        }
        return;
      }
      const bucket = bySerial.get(Math.floor(id / SLOTS));
      if (bucket === undefined) return;
      const slot = id % SLOTS;
      if (bucket.callbacks[slot] === undefined) return;
      bucket.callbacks[slot] = undefined;
      bucket.live--;
      if (bucket.live === 0 && bucket.handle !== undefined) {
        clearTimeout(bucket.handle);
        close(bucket);
      }
    },
    setInterval(callback, delay) {
      const id = nextShortId--;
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
