// An in-memory Web Locks manager with exclusive and shared modes, shared by every simulated tab of a test.

type Mode = 'exclusive' | 'shared';
interface Waiter {
  mode: Mode;
  start: () => void;
}
interface LockState {
  holders: Map<symbol, Mode>;
  queue: Waiter[];
}

export class MemoryLockManager {
  private locks = new Map<string, LockState>();
  /** Names ever requested, in order, for tests that check nesting. */
  requested: string[] = [];

  request<T>(name: string, options: { mode?: Mode } | (() => Promise<T>), callback?: (lock: unknown) => Promise<T>): Promise<T> {
    const cb = (typeof options === 'function' ? options : callback) as (lock: unknown) => Promise<T>;
    const mode: Mode = (typeof options === 'object' && options.mode) || 'exclusive';
    this.requested.push(`${name}:${mode}`);
    let state = this.locks.get(name);
    if (!state) this.locks.set(name, (state = { holders: new Map(), queue: [] }));
    const lockState = state;
    return new Promise<T>((resolve, reject) => {
      const id = Symbol(name);
      const start = () => {
        lockState.holders.set(id, mode);
        Promise.resolve()
          .then(() => cb({ name, mode }))
          .then(resolve, reject)
          .finally(() => {
            lockState.holders.delete(id);
            this.pump(lockState);
          });
      };
      lockState.queue.push({ mode, start });
      this.pump(lockState);
    });
  }

  private pump(state: LockState): void {
    while (state.queue.length > 0) {
      const next = state.queue[0];
      const holding = [...state.holders.values()];
      const grantable = holding.length === 0 || (next.mode === 'shared' && holding.every((m) => m === 'shared'));
      if (!grantable) return;
      state.queue.shift();
      next.start();
    }
  }
}

export function installLocks(manager: MemoryLockManager | undefined): void {
  Object.defineProperty(navigator, 'locks', { value: manager, configurable: true });
}

// A session storage of one simulated tab.
export function memoryStorage(): Storage {
  const map = new Map<string, string>();
  return {
    get length() {
      return map.size;
    },
    key: (i: number) => [...map.keys()][i] ?? null,
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, String(v)),
    removeItem: (k: string) => void map.delete(k),
    clear: () => map.clear(),
  };
}
