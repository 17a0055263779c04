import { ERealtimeConnectionStatus } from './protocol';
import type { RealtimeSnapshot } from './types';

// The connection's published state, read through useSyncExternalStore.
export class SnapshotStore {
  private snapshot: RealtimeSnapshot = {
    connectionStatus: ERealtimeConnectionStatus.Disconnected,
    isConnected: false,
    isSlow: false,
    isProbing: false,
    isRefused: false,
    lastError: undefined,
  };
  private readonly listeners = new Set<() => void>();

  // onChange runs after every change, before the listeners hear of it.
  constructor(private readonly onChange: (snapshot: RealtimeSnapshot) => void) {}

  get = (): RealtimeSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  update(patch: Partial<RealtimeSnapshot>): void {
    const next = { ...this.snapshot, ...patch };
    next.isConnected = next.connectionStatus === ERealtimeConnectionStatus.Connected;
    const prev = this.snapshot;
    if ((Object.keys(next) as (keyof RealtimeSnapshot)[]).every((k) => next[k] === prev[k])) return;
    this.snapshot = next;
    this.onChange(next);
    for (const listener of Array.from(this.listeners)) listener();
  }
}
