import type { QueryClient } from '@tanstack/react-query';

import { apiFetch, versionedPath } from '@/lib/api';
import { ENV } from '@/lib/config';
import { calculateReconnectDelay } from '@/lib/realtime';

import { SSE_STREAM_REQUEST_VERSION } from './protocol';
import { StreamHandlerTable, type EventSourceLike, type SSEHandlerContext, type StreamHandlers } from './registry';

type Timer = ReturnType<typeof setTimeout>;

export const STABLE_STREAM_MS = 5000;
export const IDLE_RECONNECT_MS = 90000;
const RECONNECT_BASE_MS = 1000;
const RECONNECT_MAX_MS = 60000;
const LOGGED_ATTEMPT = 6;

export interface StreamSource extends EventSourceLike {
  readonly readyState: number;
  close(): void;
}

const CONNECTING = 0;
const CLOSED = 2;

export function issueSSETicket(): Promise<{ ticket: string }> {
  return apiFetch<{ ticket: string }>(`${versionedPath('/api/notifications')}/sse/ticket`, { method: 'POST', readOnly: true });
}

export function createNotificationEventSource(url: string): EventSource {
  return new EventSource(url, { withCredentials: false });
}

export function isEventSourceConnecting(source: StreamSource | null | undefined): boolean {
  return !!source && source.readyState === CONNECTING;
}

export function isEventSourceClosed(source: StreamSource | null | undefined): boolean {
  return !source || source.readyState === CLOSED;
}

export function notificationStreamUrl(ticket: string, apiUrl: string = ENV.apiUrl): string {
  const base = apiUrl.replace(/\/$/, '');
  return `${base}${versionedPath('/api/notifications/stream')}?ticket=${encodeURIComponent(ticket)}&v=${SSE_STREAM_REQUEST_VERSION}`;
}

export interface NotificationStreamDeps {
  queryClient: QueryClient;
  getUserId(): string | undefined;
  getActiveWorkspaceId(): string | undefined;
  getActiveAccountId(): string | undefined;
  isInDesktopShell(): boolean;
  /** Every domain's handlers of the stream's events. */
  handlers: readonly StreamHandlers[];
  issueTicket?: () => Promise<{ ticket: string }>;
  createEventSource?: (url: string) => StreamSource;
  now?: () => number;
  random?: () => number;
}

/** The page's one notification stream: tickets, reconnects with back-off, and resync after every gap. */
export class NotificationStream {
  private readonly deps: Required<NotificationStreamDeps>;
  private readonly table: StreamHandlerTable;
  private source: StreamSource | null = null;
  private generation = 0;
  private attempts = 0;
  private reconnectTimer: Timer | null = null;
  private openedAt: number | null = null;
  private lastActivity = 0;
  private resyncNeeded = true;
  private disposed = false;
  private connected = false;
  private accountAtConnect: string | undefined;
  private readonly listeners = new Set<() => void>();

  constructor(deps: NotificationStreamDeps) {
    this.deps = {
      issueTicket: issueSSETicket,
      createEventSource: (url) => createNotificationEventSource(url) as unknown as StreamSource,
      now: () => Date.now(),
      random: Math.random,
      ...deps,
    };
    this.table = new StreamHandlerTable(this.deps.handlers);
  }

  getIsConnected = (): boolean => this.connected;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private setConnected(value: boolean): void {
    if (this.connected === value) return;
    this.connected = value;
    for (const listener of Array.from(this.listeners)) listener();
  }

  private closeStream(): void {
    if (this.source) {
      this.source.close();
      this.source = null;
    }
    this.resyncNeeded = true;
  }

  private clearReconnectTimer(): void {
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private handlerContext(generation: number): SSEHandlerContext {
    return {
      queryClient: this.deps.queryClient,
      getActiveWorkspaceId: this.deps.getActiveWorkspaceId,
      getUserId: this.deps.getUserId,
      onStreamOpened: () => {
        this.openedAt = this.deps.now();
        this.setConnected(true);
      },
      onActivity: () => {
        this.lastActivity = this.deps.now();
      },
      isCurrentConnection: () => generation === this.generation,
    };
  }

  connect = (): void => {
    if (!this.deps.getUserId()) return;
    this.accountAtConnect = this.deps.getActiveAccountId();
    if (isEventSourceConnecting(this.source)) return;
    this.closeStream();
    this.clearReconnectTimer();
    const generation = ++this.generation;
    this.disposed = false;

    this.deps.issueTicket().then(
      ({ ticket }) => {
        if (generation !== this.generation || this.disposed) return;
        const source = this.deps.createEventSource(notificationStreamUrl(ticket));
        this.source = source;
        this.lastActivity = this.deps.now();
        const context = this.handlerContext(generation);
        this.table.attach(source, context);
        const current = () => generation === this.generation;

        const onReady = () => {
          if (!current()) return;
          this.lastActivity = this.deps.now();
          if (!this.resyncNeeded) return;
          this.resyncNeeded = false;
          console.info('[SSE] Refetching state after subscription readiness');
          void this.table.resync(context, this.deps.getActiveWorkspaceId());
        };
        const onResyncRequired = () => {
          if (!current()) return;
          this.lastActivity = this.deps.now();
          this.resyncNeeded = false;
          console.info('[SSE] Refetching state after a gap the server reported');
          void this.table.resync(context, this.deps.getActiveWorkspaceId());
        };
        source.addEventListener('ready', onReady);
        source.addEventListener('system:ready', onReady);
        source.addEventListener('resync_required', onResyncRequired);
        source.addEventListener('system:resync_required', onResyncRequired);
        // The event source's own retry would reuse a spent ticket: every error closes it and reconnects here.
        source.addEventListener('error', () => {
          if (!current()) return;
          this.setConnected(false);
          this.closeStream();
          if (!this.disposed) this.scheduleReconnect();
        });
      },
      (error: unknown) => {
        if (generation !== this.generation) return;
        console.warn('SSE: failed to mint auth ticket, will retry', error);
        this.scheduleReconnect();
      },
    );
  };

  private scheduleReconnect(): void {
    if (this.disposed) return;
    this.clearReconnectTimer();
    if (this.openedAt !== null && this.deps.now() - this.openedAt >= STABLE_STREAM_MS) this.attempts = 0;
    this.openedAt = null;
    const delay = calculateReconnectDelay(this.attempts, RECONNECT_BASE_MS, RECONNECT_MAX_MS, this.deps.random);
    const attempt = this.attempts + 1;
    if (attempt >= LOGGED_ATTEMPT) console.warn(`[SSE] Reconnection attempt ${attempt} after ${Math.round(delay / 1000)}s delay`);
    this.attempts += 1;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, delay);
  }

  reconnectNow = (): void => {
    if (this.disposed) return;
    this.closeStream();
    this.attempts = 0;
    this.connect();
  };

  onPageVisible = (): void => {
    if (isEventSourceClosed(this.source) || this.deps.now() - this.lastActivity > IDLE_RECONNECT_MS) this.reconnectNow();
  };

  onOnline = (): void => this.reconnectNow();

  onOffline = (): void => this.setConnected(false);

  onActiveAccount = (accountId: string | undefined): void => {
    if (this.deps.isInDesktopShell() && accountId !== this.accountAtConnect) this.reconnectNow();
  };

  dispose = (): void => {
    this.disposed = true;
    this.generation += 1;
    this.clearReconnectTimer();
    this.closeStream();
    this.setConnected(false);
  };
}
