import { getSharedItem, setSharedItem } from '@/lib/storage';

import { heartbeatStorageKey, HEARTBEAT_INTERVAL_MS } from './types';

// The last heartbeat of each account, in memory and in storage every tab of the browser shares.
const memory = new Map<string, number>();

export function heartbeatIntervalMs(): number {
  // Browser tests shorten the window through the runtime settings.
  const raw = typeof window !== 'undefined' ? window.__RUNTIME_ENV__?.EXPO_PUBLIC_HEARTBEAT_INTERVAL_MS : undefined;
  const value = typeof raw === 'string' ? Number(raw) : NaN;
  return Number.isFinite(value) && value > 0 ? value : HEARTBEAT_INTERVAL_MS;
}

export function lastHeartbeatAt(accountId: string, now = Date.now()): number {
  let stored = 0;
  try {
    const value = getSharedItem<number>(heartbeatStorageKey(accountId));
    if (typeof value === 'number' && Number.isFinite(value)) stored = value;
  } catch {
    // unreadable storage: memory only
  }
  return Math.min(Math.max(memory.get(accountId) ?? 0, stored), now);
}

export function recordHeartbeat(accountId: string, lastSeenAt: string | undefined): number {
  const parsed = lastSeenAt ? Date.parse(lastSeenAt) : NaN;
  const at = Number.isFinite(parsed) ? parsed : Date.now();
  memory.set(accountId, at);
  try {
    setSharedItem(heartbeatStorageKey(accountId), at);
  } catch {
    // kept in memory
  }
  return at;
}

// Taken before sending, so a tab that reads the shared time while this heartbeat is on its way waits its turn;
// the reply replaces it with the service's time. A failed heartbeat is retried at the next activity after the
// window, as if it had been sent.
export function claimHeartbeat(accountId: string, now = Date.now()): void {
  recordHeartbeat(accountId, new Date(now).toISOString());
}

export function heartbeatDue(accountId: string, now = Date.now()): boolean {
  return now - lastHeartbeatAt(accountId, now) >= heartbeatIntervalMs();
}

export function resetHeartbeatMemoryForTests(): void {
  memory.clear();
}
