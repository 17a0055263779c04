// Browser Web Locks, read at each call so a test can put its own lock manager on `navigator`.

export type LockMode = 'exclusive' | 'shared';

export function lockManager(): LockManager | undefined {
  if (typeof navigator === 'undefined') return undefined;
  return (navigator as Navigator & { locks?: LockManager }).locks ?? undefined;
}

export function hasWebLocks(): boolean {
  return lockManager() !== undefined;
}

export function withLock<T>(name: string, mode: LockMode, fn: () => Promise<T> | T): Promise<T> {
  const locks = lockManager();
  if (!locks) throw new Error('Web Locks are not available');
  return locks.request(name, { mode }, async () => fn()) as Promise<T>;
}

// Runs under the lock when the browser has Web Locks, else plainly.
export function withOptionalLock<T>(name: string, fn: () => Promise<T> | T): Promise<T> {
  return hasWebLocks() ? withLock(name, 'exclusive', fn) : Promise.resolve().then(fn);
}
