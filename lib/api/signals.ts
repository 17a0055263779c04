import { createCancellationError } from './errors';

export interface CombinedSignal {
  signal: AbortSignal;
  cleanup: () => void;
}

// A signal that aborts, with the same reason, as soon as any of the given ones does.
export function combineAbortSignals(signals: (AbortSignal | null | undefined)[]): CombinedSignal {
  const controller = new AbortController();
  const present = signals.filter((s): s is AbortSignal => !!s);
  const detachers: (() => void)[] = [];
  const cleanup = () => {
    while (detachers.length) detachers.pop()!();
  };
  for (const signal of present) {
    if (signal.aborted) {
      controller.abort(signal.reason);
      cleanup();
      return { signal: controller.signal, cleanup };
    }
    const onAbort = () => {
      controller.abort(signal.reason);
      cleanup();
    };
    signal.addEventListener('abort', onAbort, { once: true });
    detachers.push(() => signal.removeEventListener('abort', onAbort));
  }
  return { signal: controller.signal, cleanup };
}

export interface WaitContext {
  signal?: AbortSignal | null;
  assertContext?: () => void;
}

// Runs a piece of async work that an abort ends at once, even while the work itself is still pending.
export async function waitForRequest<T>(work: () => Promise<T> | T, { signal, assertContext }: WaitContext = {}): Promise<T> {
  await Promise.resolve();
  assertContext?.();
  if (signal?.aborted) throw createCancellationError();
  return new Promise<T>((resolve, reject) => {
    let settled = false;
    const finish = (settle: () => void) => {
      if (settled) return;
      settled = true;
      signal?.removeEventListener('abort', onAbort);
      try {
        assertContext?.();
      } catch (error) {
        reject(error);
        return;
      }
      settle();
    };
    const onAbort = () => finish(() => reject(createCancellationError()));
    signal?.addEventListener('abort', onAbort, { once: true });
    let pending: Promise<T>;
    try {
      pending = Promise.resolve(work());
    } catch (error) {
      pending = Promise.reject(error);
    }
    pending.then(
      (value) => finish(() => resolve(value)),
      (error) => finish(() => reject(error)),
    );
  });
}

export interface RequestTimer {
  signal: AbortSignal;
  fired: () => boolean;
  clear: () => void;
}

// A signal that aborts after the given time, and whether that is what happened.
export function startRequestTimer(ms: number): RequestTimer {
  const controller = new AbortController();
  let fired = false;
  const id = setTimeout(() => {
    fired = true;
    controller.abort();
  }, ms);
  return { signal: controller.signal, fired: () => fired, clear: () => clearTimeout(id) };
}
