// Delays of the gateway connection. Random sources are injectable so tests can pin them.

export const RECONNECT_JITTER_MS = 1000;
export const STABLE_CONNECTION_MS = 5000;
export const WEBSOCKET_OPEN_TIMEOUT_MS = 30000;
export const PROBE_TIMEOUT_MS = 2000;
export const PROBE_INTERVAL_MS = 10000;
export const SWAP_JITTER_MS = 1000;
export const RETIRED_SOCKET_TTL_MS = 120000;
export const COMMAND_IDLE_LIMIT_MS = 30000;
export const UNSUBSCRIBE_DELAY_MS = 10000;
export const MAX_QUEUED_COMMANDS = 100;
// How soon after a command goes out a ping asks the gateway to confirm it.
export const CONFIRM_PING_DELAY_MS = 250;

export interface RealtimeOptions {
  reconnectDelay: number;
  maxReconnectDelay: number;
  heartbeatInterval: number;
  heartbeatTimeout: number;
  quickHealthCheckTimeout: number;
  staleThreshold: number;
}

export const DEFAULT_REALTIME_OPTIONS: RealtimeOptions = {
  reconnectDelay: 1000,
  maxReconnectDelay: 60000,
  heartbeatInterval: 30000,
  heartbeatTimeout: 10000,
  quickHealthCheckTimeout: 3000,
  staleThreshold: 60000,
};

export function calculateReconnectDelay(attempt: number, base: number, max: number, random: () => number = Math.random): number {
  const jitter = random() * RECONNECT_JITTER_MS;
  if (attempt <= 0) return jitter;
  return Math.min(base * 2 ** (attempt - 1), max) + jitter;
}

export function isStableConnection(connectedAt: number | null | undefined, now: number = Date.now()): boolean {
  return connectedAt !== null && connectedAt !== undefined && now - connectedAt >= STABLE_CONNECTION_MS;
}

export function calculateSwapDelay(graceMs: unknown, random: () => number = Math.random): number {
  if (typeof graceMs !== 'number' || Number.isNaN(graceMs)) return 0;
  return random() * Math.min(SWAP_JITTER_MS, Math.max(graceMs, 0) / 4);
}
