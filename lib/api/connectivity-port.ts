// The HTTP client's view of the connection judgement. The connectivity module installs itself here at start;
// until then every request sees "online" and reports go nowhere.

export type ConnectivityStatus = 'online' | 'poor' | 'offline';

export interface ConnectivitySource {
  getConnectivity(): ConnectivityStatus;
  captureConnectivityEvidence?(): unknown;
  reportResponse?(durationMs: number, evidence?: unknown): void;
  reportSlowRequest?(): void;
  recheckConnection?(): void;
}

// How long a request may run before it counts as slow; also the period of slow-request reports.
export const SLOW_REQUEST_MS = 10000;

const ALWAYS_ONLINE: ConnectivitySource = { getConnectivity: () => 'online' };

let source: ConnectivitySource = ALWAYS_ONLINE;

export function setConnectivitySource(next: ConnectivitySource | (() => ConnectivityStatus) | null): void {
  if (next === null) source = ALWAYS_ONLINE;
  else source = typeof next === 'function' ? { getConnectivity: next } : next;
}

export function getConnectivitySource(): ConnectivitySource {
  return source;
}
