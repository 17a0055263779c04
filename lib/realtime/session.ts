import { isFetchError } from '@/lib/api';

import {
  createOutboundEnvelope,
  decodeInboundMessage,
  encodeOutboundEnvelope,
  ERealtimeConnectionStatus,
  type EOutboundMessageType,
  type RealtimeEnvelope,
} from './protocol';
import {
  clearWebSocketHandlers,
  closeWebSocket,
  getWebSocketUrl,
  SOCKET_CONNECTING,
  SOCKET_OPEN,
} from './socket';
import { calculateReconnectDelay, isStableConnection, WEBSOCKET_OPEN_TIMEOUT_MS, type RealtimeOptions } from './timing';
import type { RealtimeDeps, RealtimeSnapshot, Timer } from './types';

export interface SessionHost {
  readonly deps: RealtimeDeps;
  readonly options: RealtimeOptions;
  workspaceId(): string | undefined;
  update(patch: Partial<RealtimeSnapshot>): void;
  // A fresh connect replaces whatever swap was under way and starts the heartbeat over.
  abandonSwap(): void;
  resetHeartbeat(): void;
  opened(socket: WebSocket, previous: WebSocket | null): void;
  received(socket: WebSocket, message: RealtimeEnvelope): void;
  // The socket is gone for good.
  settle(socket: WebSocket): void;
}

/** The current gateway socket: ticket, open, open time-out, close, and reconnecting with back-off. */
export class SocketSession {
  private socket: WebSocket | null = null;
  // Bumped whenever the current socket is given up, so that the callbacks of older ones do nothing.
  private generation = 0;
  private pendingOpen: { socket: WebSocket; deadline: number; timer: Timer } | null = null;
  private attempts = 0;
  private reconnectTimer: Timer | null = null;
  private connectedAt: number | null = null;
  private lastActivity = 0;
  private disposed = false;

  constructor(private readonly host: SessionHost) {}

  get current(): WebSocket | null {
    return this.socket;
  }

  get isDisposed(): boolean {
    return this.disposed;
  }

  isOpen(): boolean {
    return this.socket?.readyState === SOCKET_OPEN;
  }

  // Time since anything was sent or received on the current socket.
  idleMs(): number {
    return this.host.deps.now() - this.lastActivity;
  }

  touch(): void {
    this.lastActivity = this.host.deps.now();
  }

  send(type: EOutboundMessageType, payload: object): boolean {
    const socket = this.socket;
    if (!socket || socket.readyState !== SOCKET_OPEN) return false;
    try {
      socket.send(encodeOutboundEnvelope(createOutboundEnvelope(type, payload)));
    } catch {
      return false;
    }
    this.lastActivity = this.host.deps.now();
    return true;
  }

  resetAttempts(): void {
    this.attempts = 0;
  }

  connect = (): void => {
    const { deps } = this.host;
    const workspaceId = this.host.workspaceId();
    if (!workspaceId) return;
    const current = this.socket;
    if (current && current.readyState === SOCKET_OPEN) return;
    if (current && current.readyState === SOCKET_CONNECTING) {
      const open = this.pendingOpen;
      if (!open || open.socket !== current || deps.now() < open.deadline) return;
      this.openTimedOut();
    }
    this.host.abandonSwap();

    const attempt = ++this.generation;
    this.disposed = false;
    this.clearReconnectTimer();
    this.clearPendingOpen();
    this.host.resetHeartbeat();
    this.host.update({ lastError: undefined, connectionStatus: ERealtimeConnectionStatus.FetchingTicket });

    deps.getTicket(workspaceId).then(
      ({ ticket }) => {
        if (attempt !== this.generation) return;
        this.host.update({ isRefused: false, connectionStatus: ERealtimeConnectionStatus.Connecting });
        const evidence = deps.connectivity?.captureConnectivityEvidence();
        const socket = deps.createSocket(getWebSocketUrl(ticket));
        this.socket = socket;
        this.attach(socket, attempt);
        socket.onopen = () => {
          if (attempt !== this.generation) {
            closeWebSocket(socket, 'Workspace changed');
            return;
          }
          deps.connectivity?.reportApiReached(evidence);
          this.host.opened(socket, null);
        };
        const timer = setTimeout(() => {
          if (attempt !== this.generation || this.socket !== socket) return;
          this.openTimedOut();
          this.scheduleReconnect();
        }, WEBSOCKET_OPEN_TIMEOUT_MS);
        this.pendingOpen = { socket, deadline: deps.now() + WEBSOCKET_OPEN_TIMEOUT_MS, timer };
      },
      (error: unknown) => {
        if (attempt !== this.generation) return;
        if (isFetchError(error) && error.statusCode === 403) {
          this.host.update({ isRefused: true, connectionStatus: ERealtimeConnectionStatus.Disconnected });
          return;
        }
        console.error('[RealtimeSocket] Connection error:', error);
        this.host.update({ isRefused: false, connectionStatus: ERealtimeConnectionStatus.Error });
        this.scheduleReconnect();
      },
    );
  };

  // The socket opened (or a swap's replacement did): it becomes the current one.
  markOpen(socket: WebSocket): void {
    this.clearReconnectTimer();
    this.clearPendingOpen();
    this.socket = socket;
    const now = this.host.deps.now();
    this.connectedAt = now;
    this.lastActivity = now;
  }

  // A swap's replacement opened: it takes over from the current socket, which the host retires.
  adopt(socket: WebSocket): void {
    const generation = ++this.generation;
    const previous = this.socket;
    clearWebSocketHandlers(socket);
    this.attach(socket, generation);
    this.host.opened(socket, previous);
  }

  // Stops connecting for good until the next connect; the socket itself is closed by closeCurrent.
  stop(): void {
    this.disposed = true;
    this.generation += 1;
    this.clearReconnectTimer();
    this.clearPendingOpen();
  }

  closeCurrent(reason: string): void {
    if (!this.socket) return;
    closeWebSocket(this.socket, reason);
    this.host.settle(this.socket);
    this.socket = null;
  }

  private attach(socket: WebSocket, generation: number): void {
    socket.onmessage = (event: MessageEvent) => {
      if (generation !== this.generation) return;
      const message = decodeInboundMessage(event.data);
      if (!message) return;
      this.lastActivity = this.host.deps.now();
      this.host.received(socket, message);
    };
    socket.onclose = () => {
      this.host.settle(socket);
      if (generation !== this.generation) return;
      if (this.pendingOpen?.socket === socket) this.clearPendingOpen();
      this.host.resetHeartbeat();
      if (this.disposed) this.host.update({ connectionStatus: ERealtimeConnectionStatus.Disconnected });
      else this.scheduleReconnect();
    };
    socket.onerror = (event: Event) => {
      if (generation !== this.generation) return;
      console.warn('[RealtimeSocket] WebSocket error:', event);
    };
  }

  private clearReconnectTimer(): void {
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private clearPendingOpen(): void {
    if (this.pendingOpen) clearTimeout(this.pendingOpen.timer);
    this.pendingOpen = null;
  }

  scheduleReconnect(): void {
    if (this.disposed) return;
    this.clearReconnectTimer();
    if (isStableConnection(this.connectedAt, this.host.deps.now())) this.attempts = 0;
    this.connectedAt = null;
    const { reconnectDelay, maxReconnectDelay } = this.host.options;
    const delay = calculateReconnectDelay(this.attempts, reconnectDelay, maxReconnectDelay, this.host.deps.random);
    this.attempts += 1;
    this.host.update({ connectionStatus: ERealtimeConnectionStatus.Reconnecting });
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, delay);
  }

  // With a reconnect waiting, connect now instead. True when it did.
  reconnectNow(): boolean {
    if (!this.reconnectTimer) return false;
    this.clearReconnectTimer();
    this.connect();
    return true;
  }

  private openTimedOut(): void {
    const open = this.pendingOpen;
    if (!open) return;
    if (this.socket === open.socket) {
      this.generation += 1;
      this.socket = null;
      closeWebSocket(open.socket, 'Connection opening timed out');
    }
    this.clearPendingOpen();
  }

  // Forget a socket that is open but presumed dead, without waiting for its close.
  dropCurrent(): void {
    const socket = this.socket;
    if (!socket) return;
    clearWebSocketHandlers(socket);
    this.host.resetHeartbeat();
    try {
      socket.close();
    } catch {
      // already closed
    }
    this.host.settle(socket);
    this.socket = null;
    this.attempts = 0;
  }
}
