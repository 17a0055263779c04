import type { ERealtimeConnectionStatus } from './protocol';
import type { RealtimeTicket } from './socket';

export type Timer = ReturnType<typeof setTimeout>;

export type RealtimeEventHandler = (streamKey: string, data: unknown) => void;
export type SendCommandResult = 'sent' | 'queued' | 'cancelled';

export interface RealtimeError {
  code: string;
  message: string;
  details: Record<string, unknown>;
  timestamp: number;
}

// An error as the gateway sends it, or as the client raises it locally.
export interface RealtimeErrorPayload {
  code: string;
  message: string;
  details: Record<string, unknown>;
}

export interface RealtimeSnapshot {
  connectionStatus: ERealtimeConnectionStatus;
  isConnected: boolean;
  isSlow: boolean;
  isProbing: boolean;
  isRefused: boolean;
  lastError: RealtimeError | undefined;
}

export interface QueuedCommand {
  name: string;
  streamKey: string;
  args?: Record<string, unknown>;
  // Called when the command is pushed out of a full queue, or when the socket it was handed to closed before a
  // ping sent after it was answered: it may have arrived, and it is never sent again.
  onDropped?: () => void;
  // Called when the command is handed to an open socket; onDropped may still follow.
  onSent?: () => void;
  signal?: AbortSignal;
  queuedAt: number;
  // A command is sent only on the connection of the workspace it was issued for.
  workspaceId: string | undefined;
}

/**
 * What a domain module adds to the gateway without the gateway knowing its commands or events. Registered once
 * through registerRealtimeExtension; every connection consults the registered ones.
 */
export interface RealtimeExtension {
  /** Sees every event and error dispatched, after the connection's own handlers. */
  onMessage?: RealtimeEventHandler;
  /**
   * Asked for each queued command before it is sent. An error means the command has outlived its use: it is
   * not sent, and the error is raised locally on the workspace that queued it (elsewhere its owner is told it was
   * dropped).
   */
  expireQueued?: (command: Pick<QueuedCommand, 'name' | 'streamKey' | 'args'>, waitedMs: number) => RealtimeErrorPayload | undefined;
}

export interface ConnectivityReporter {
  captureConnectivityEvidence(): unknown;
  reportApiReached(token: unknown): void;
}

export interface RealtimeDeps {
  createSocket: (url: string) => WebSocket;
  getTicket: (workspaceId: string) => Promise<RealtimeTicket>;
  now: () => number;
  monotonicNow: () => number;
  random: () => number;
  connectivity?: ConnectivityReporter;
  // The registered extensions, read at each use.
  extensions: () => Iterable<RealtimeExtension>;
}

export interface NetworkReport {
  isConnected?: boolean | null;
  isInternetReachable?: boolean | null;
  type?: string | null;
}

export function callSafely(fn: (() => void) | undefined, what: string): void {
  if (!fn) return;
  try {
    fn();
  } catch (error) {
    console.error(`[RealtimeSocket] Error in ${what}:`, error);
  }
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}
