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
