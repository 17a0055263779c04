import { isFetchError } from '@/lib/api';

import {
  createOutboundEnvelope,
  decodeInboundMessage,
  EErrorCode,
  encodeOutboundEnvelope,
  ERealtimeConnectionStatus,
  type EOutboundMessageType,
} from './protocol';
import {
  clearWebSocketHandlers,
  closeWebSocket,
  getRealtimeTicket,
  getWebSocketUrl,
  SOCKET_CLOSED,
  SOCKET_CONNECTING,
  SOCKET_OPEN,
  type RealtimeTicket,
} from './socket';
import {
  calculateReconnectDelay,
  calculateSwapDelay,
  COMMAND_IDLE_LIMIT_MS,
  CONFIRM_PING_DELAY_MS,
  DEFAULT_REALTIME_OPTIONS,
  isStableConnection,
  MAX_QUEUED_COMMANDS,
  PROBE_INTERVAL_MS,
  PROBE_TIMEOUT_MS,
  RETIRED_SOCKET_TTL_MS,
  TYPED_SEND_RETRY_WINDOW_MS,
  UNSUBSCRIBE_DELAY_MS,
  WEBSOCKET_OPEN_TIMEOUT_MS,
  type RealtimeOptions,
} from './timing';

type Timer = ReturnType<typeof setTimeout>;

export type RealtimeEventHandler = (streamKey: string, data: unknown) => void;
export type SendCommandResult = 'sent' | 'queued' | 'cancelled';

export interface RealtimeError {
  code: string;
  message: string;
  details: Record<string, unknown>;
  timestamp: number;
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

// What was handed to one socket and not yet confirmed. The gateway answers pings in order, so the pong of a ping
// proves that every command sent before that ping arrived.
interface SocketLedger {
  handed: number;
  unconfirmed: { seq: number; name: string; onDropped?: () => void }[];
  // Outstanding pings in send order: the number of commands each one covers, and whether it is the heartbeat's
  // (with a pong deadline) or only a confirmation.
  pings: { covers: number; heartbeat: boolean }[];
  timer: Timer | null;
}

const defaultDeps: RealtimeDeps = {
  createSocket: (url) => new WebSocket(url),
  getTicket: (workspaceId) => getRealtimeTicket({ workspaceId }),
  now: () => Date.now(),
  monotonicNow: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
  random: Math.random,
};

function callSafely(fn: (() => void) | undefined, what: string): void {
  if (!fn) return;
  try {
    fn();
  } catch (error) {
    console.error(`[RealtimeSocket] Error in ${what}:`, error);
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export const SEND_REQUEST_EXPIRED_MESSAGE = 'Send request expired; check channel history before sending again.';

function isExpiredSend(command: QueuedCommand, now: number): boolean {
  const id = command.args?.send_request_id ?? command.args?.sendRequestId;
  return (
    command.name === 'send_message' &&
    typeof id === 'string' &&
    id !== '' &&
    now - command.queuedAt >= TYPED_SEND_RETRY_WINDOW_MS
  );
}

/**
 * One gateway connection for the active workspace, with its subscriptions and command queue. Framework-free: the
 * hook below owns one and forwards the page's focus, visibility and network signals to it.
 */
export class RealtimeConnection {
  readonly options: RealtimeOptions;
  private readonly deps: RealtimeDeps;

  private workspaceId: string | undefined;
  private socket: WebSocket | null = null;
  private generation = 0;
  private pendingOpen: { socket: WebSocket; deadline: number; timer: Timer } | null = null;
  private attempts = 0;
  private reconnectTimer: Timer | null = null;
  private connectedAt: number | null = null;
  private lastActivity = 0;
  private disposed = false;
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private pongTimer: Timer | null = null;
  private awaitingPong = false;
  private pingSentAt = 0;
  private pingEvidence: unknown;
  private probeTimer: Timer | null = null;
  private slowProbeTimer: ReturnType<typeof setInterval> | null = null;
  private pendingSwap: { timer: Timer | null; socket: WebSocket | null; abandoned: boolean } | null = null;
  private readonly retired = new Set<{ socket: WebSocket; timer: Timer | null }>();
  private network: { online: boolean; type: string | null } | null = null;
  private readonly ledgers = new Map<WebSocket, SocketLedger>();

  private readonly counts = new Map<string, number>();
  private readonly active = new Set<string>();
  private readonly pending = new Set<string>();
  private readonly delayedUnsubscribes = new Map<string, Timer>();
  private queue: QueuedCommand[] = [];
  private readonly handlers = new Set<RealtimeEventHandler>();

  private snapshot: RealtimeSnapshot = {
    connectionStatus: ERealtimeConnectionStatus.Disconnected,
    isConnected: false,
    isSlow: false,
    isProbing: false,
    isRefused: false,
    lastError: undefined,
  };
  private readonly listeners = new Set<() => void>();

  constructor(options: Partial<RealtimeOptions> = {}, deps: Partial<RealtimeDeps> = {}) {
    this.options = { ...DEFAULT_REALTIME_OPTIONS, ...options };
    this.deps = { ...defaultDeps, ...deps };
  }

  // ---- published state

  getSnapshot = (): RealtimeSnapshot => this.snapshot;

  subscribeSnapshot = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private update(patch: Partial<RealtimeSnapshot>): void {
    const next = { ...this.snapshot, ...patch };
    next.isConnected = next.connectionStatus === ERealtimeConnectionStatus.Connected;
    const prev = this.snapshot;
    if ((Object.keys(next) as (keyof RealtimeSnapshot)[]).every((k) => next[k] === prev[k])) return;
    this.snapshot = next;
    this.updateSlowProbing();
    for (const listener of Array.from(this.listeners)) listener();
  }

  private setStatus(connectionStatus: ERealtimeConnectionStatus): void {
    this.update({ connectionStatus });
  }

  // While slow and connected, probe every PROBE_INTERVAL_MS until a pong clears it.
  private updateSlowProbing(): void {
    const wanted = this.snapshot.isSlow && this.snapshot.isConnected;
    if (wanted && !this.slowProbeTimer) this.slowProbeTimer = setInterval(() => this.probe(), PROBE_INTERVAL_MS);
    else if (!wanted && this.slowProbeTimer) {
      clearInterval(this.slowProbeTimer);
      this.slowProbeTimer = null;
    }
  }

  get currentWorkspaceId(): string | undefined {
    return this.workspaceId;
  }

  get queuedCommandCount(): number {
    return this.queue.length;
  }

  // ---- workspace, connect, disconnect

  setWorkspace(workspaceId: string | null | undefined): void {
    const next = workspaceId || undefined;
    if (next === this.workspaceId) return;
    const prev = this.workspaceId;
    if (prev !== undefined) {
      console.info('[RealtimeSocket] Workspace ID changed, disconnecting:', prev, next);
      this.disconnect();
    }
    this.workspaceId = next;
  }

  connect = (): void => {
    const workspaceId = this.workspaceId;
    if (!workspaceId) return;
    const current = this.socket;
    if (current && current.readyState === SOCKET_OPEN) return;
    if (current && current.readyState === SOCKET_CONNECTING) {
      const open = this.pendingOpen;
      if (!open || open.socket !== current || this.deps.now() < open.deadline) return;
      this.openTimedOut();
    }
    this.abandonSwap();

    const attempt = ++this.generation;
    this.disposed = false;
    this.clearReconnectTimer();
    this.clearPendingOpen();
    this.resetHeartbeat();
    this.update({ lastError: undefined, connectionStatus: ERealtimeConnectionStatus.FetchingTicket });

    this.deps.getTicket(workspaceId).then(
      ({ ticket }) => {
        if (attempt !== this.generation) return;
        this.update({ isRefused: false, connectionStatus: ERealtimeConnectionStatus.Connecting });
        const evidence = this.deps.connectivity?.captureConnectivityEvidence();
        const socket = this.deps.createSocket(getWebSocketUrl(ticket));
        this.socket = socket;
        this.attach(socket, attempt);
        socket.onopen = () => {
          if (attempt !== this.generation) {
            closeWebSocket(socket, 'Workspace changed');
            return;
          }
          this.deps.connectivity?.reportApiReached(evidence);
          this.onOpen(socket, null);
        };
        const timer = setTimeout(() => {
          if (attempt !== this.generation || this.socket !== socket) return;
          this.openTimedOut();
          this.scheduleReconnect();
        }, WEBSOCKET_OPEN_TIMEOUT_MS);
        this.pendingOpen = { socket, deadline: this.deps.now() + WEBSOCKET_OPEN_TIMEOUT_MS, timer };
      },
      (error: unknown) => {
        if (attempt !== this.generation) return;
        if (isFetchError(error) && error.statusCode === 403) {
          this.update({ isRefused: true, connectionStatus: ERealtimeConnectionStatus.Disconnected });
          return;
        }
        console.error('[RealtimeSocket] Connection error:', error);
        this.update({ isRefused: false, connectionStatus: ERealtimeConnectionStatus.Error });
        this.scheduleReconnect();
      },
    );
  };

  disconnect = (): void => {
    this.disposed = true;
    this.generation += 1;
    this.clearReconnectTimer();
    this.clearPendingOpen();
    this.resetHeartbeat();
    this.abandonSwap();
    for (const entry of Array.from(this.retired)) {
      if (entry.timer) clearTimeout(entry.timer);
      closeWebSocket(entry.socket, 'Connection swapped');
      this.settle(entry.socket);
    }
    this.retired.clear();
    this.counts.clear();
    for (const timer of this.delayedUnsubscribes.values()) clearTimeout(timer);
    this.delayedUnsubscribes.clear();
    this.active.clear();
    if (this.socket) {
      closeWebSocket(this.socket, 'Workspace changed');
      this.settle(this.socket);
      this.socket = null;
    }
    this.update({ connectionStatus: ERealtimeConnectionStatus.Disconnected, isSlow: false, isRefused: false });
  };

  private onOpen(socket: WebSocket, previous: WebSocket | null): void {
    this.resetHeartbeat();
    this.clearReconnectTimer();
    this.clearPendingOpen();
    this.socket = socket;
    const now = this.deps.now();
    this.connectedAt = now;
    this.lastActivity = now;
    this.update({ connectionStatus: ERealtimeConnectionStatus.Connected });
    this.subscribeAllOnConnect();
    this.drainQueue();
    this.heartbeatTimer = setInterval(() => this.ping(this.options.heartbeatTimeout), this.options.heartbeatInterval);
    if (previous && previous !== socket) this.retire(previous);
  }

  private attach(socket: WebSocket, generation: number): void {
    socket.onmessage = (event: MessageEvent) => {
      if (generation !== this.generation) return;
      const message = decodeInboundMessage(event.data);
      if (!message) return;
      this.lastActivity = this.deps.now();
      switch (message.type) {
        case 'event':
          this.dispatchEvent(message.payload);
          break;
        case 'error':
          this.dispatchError(message.payload);
          break;
        case 'pong':
          if (this.answerPing(socket)) this.onPong();
          break;
        case 'draining':
          this.onDraining(message.payload);
          break;
        default:
          break;
      }
    };
    socket.onclose = () => {
      this.settle(socket);
      if (generation !== this.generation) return;
      if (this.pendingOpen?.socket === socket) this.clearPendingOpen();
      this.resetHeartbeat();
      if (this.disposed) this.setStatus(ERealtimeConnectionStatus.Disconnected);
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

  private scheduleReconnect(): void {
    if (this.disposed) return;
    this.clearReconnectTimer();
    if (isStableConnection(this.connectedAt, this.deps.now())) this.attempts = 0;
    this.connectedAt = null;
    const delay = calculateReconnectDelay(
      this.attempts,
      this.options.reconnectDelay,
      this.options.maxReconnectDelay,
      this.deps.random,
    );
    this.attempts += 1;
    this.setStatus(ERealtimeConnectionStatus.Reconnecting);
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, delay);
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
  private dropCurrentSocket(): void {
    const socket = this.socket;
    if (!socket) return;
    clearWebSocketHandlers(socket);
    this.resetHeartbeat();
    try {
      socket.close();
    } catch {
      // already closed
    }
    this.settle(socket);
    this.socket = null;
    this.attempts = 0;
  }

  // ---- heartbeat, health check, probe

  private resetHeartbeat(): void {
    if (this.heartbeatTimer) clearInterval(this.heartbeatTimer);
    if (this.pongTimer) clearTimeout(this.pongTimer);
    if (this.probeTimer) clearTimeout(this.probeTimer);
    this.heartbeatTimer = null;
    this.pongTimer = null;
    this.probeTimer = null;
    this.awaitingPong = false;
    this.pingEvidence = undefined;
    this.update({ isProbing: false, isSlow: false });
  }

  private ping(deadline: number): void {
    const socket = this.socket;
    if (!socket || socket.readyState !== SOCKET_OPEN || this.awaitingPong) return;
    this.awaitingPong = true;
    this.pingSentAt = this.deps.now();
    this.pingEvidence = this.deps.connectivity?.captureConnectivityEvidence();
    try {
      socket.send(encodeOutboundEnvelope(createOutboundEnvelope('ping', {})));
      const ledger = this.ledger(socket);
      ledger.pings.push({ covers: ledger.handed, heartbeat: true });
    } catch {
      // the close that follows schedules the reconnect
    }
    this.pongTimer = setTimeout(() => {
      this.pongTimer = null;
      if (!this.awaitingPong || this.disposed) return;
      console.warn('[RealtimeSocket] No pong received within timeout, connection is dead');
      this.dropCurrentSocket();
      this.scheduleReconnect();
    }, deadline);
  }

  private quickHealthCheck(): void {
    this.ping(this.options.quickHealthCheckTimeout);
  }

  private onPong(): void {
    if (this.pongTimer) clearTimeout(this.pongTimer);
    this.pongTimer = null;
    this.awaitingPong = false;
    this.lastActivity = this.deps.now();
    const evidence = this.pingEvidence;
    this.pingEvidence = undefined;
    this.deps.connectivity?.reportApiReached(evidence);
    if (this.probeTimer) {
      clearTimeout(this.probeTimer);
      this.probeTimer = null;
    }
    if (this.snapshot.isProbing || this.snapshot.isSlow) this.update({ isProbing: false, isSlow: false });
    this.drainQueue();
  }

  probe = (): boolean => {
    const socket = this.socket;
    if (!socket || socket.readyState !== SOCKET_OPEN) {
      if (this.reconnectTimer) {
        this.clearReconnectTimer();
        this.connect();
      }
      return false;
    }
    if (this.probeTimer) return true;
    this.ping(this.options.heartbeatTimeout);
    this.update({ isProbing: true });
    const waited = this.deps.now() - this.pingSentAt;
    this.probeTimer = setTimeout(() => {
      this.probeTimer = null;
      this.update({ isProbing: false, isSlow: true });
    }, Math.max(0, PROBE_TIMEOUT_MS - waited));
    return true;
  };

  cancelProbe = (): void => {
    if (this.probeTimer) clearTimeout(this.probeTimer);
    this.probeTimer = null;
    this.update({ isProbing: false });
  };

  onPageVisible = (): void => {
    const socket = this.socket;
    if (socket && socket.readyState !== SOCKET_CLOSED) {
      if (socket.readyState !== SOCKET_OPEN) return;
      if (this.deps.now() - this.lastActivity > this.options.staleThreshold) {
        if (this.disposed) return;
        this.dropCurrentSocket();
        this.connect();
      } else {
        this.quickHealthCheck();
      }
      return;
    }
    if (this.disposed) return;
    this.attempts = 0;
    this.connect();
  };

  onNetworkState = (state: NetworkReport): void => {
    const online = state.isConnected === true && state.isInternetReachable !== false;
    const type = state.type ?? null;
    const prev = this.network;
    this.network = { online, type };
    if (!online) return;
    const changed = !prev || !prev.online || prev.type !== type;
    if (!changed || this.disposed || this.snapshot.isRefused) return;
    if (this.socket?.readyState === SOCKET_OPEN) this.quickHealthCheck();
    else {
      this.attempts = 0;
      this.connect();
    }
  };

  // ---- draining and swap

  private onDraining(payload: Record<string, unknown>): void {
    if (this.disposed || this.pendingSwap) return;
    const swap: { timer: Timer | null; socket: WebSocket | null; abandoned: boolean } = {
      timer: null,
      socket: null,
      abandoned: false,
    };
    this.pendingSwap = swap;
    swap.timer = setTimeout(() => this.startSwap(swap), calculateSwapDelay(payload.graceMs, this.deps.random));
  }

  private startSwap(swap: NonNullable<RealtimeConnection['pendingSwap']>): void {
    swap.timer = null;
    const workspaceId = this.workspaceId;
    if (!workspaceId) {
      if (this.pendingSwap === swap) this.pendingSwap = null;
      return;
    }
    this.deps.getTicket(workspaceId).then(
      ({ ticket }) => {
        if (swap.abandoned || this.pendingSwap !== swap) return;
        const evidence = this.deps.connectivity?.captureConnectivityEvidence();
        const socket = this.deps.createSocket(getWebSocketUrl(ticket));
        swap.socket = socket;
        socket.onopen = () => {
          if (swap.abandoned || this.pendingSwap !== swap) {
            closeWebSocket(socket, 'Swap abandoned');
            return;
          }
          this.deps.connectivity?.reportApiReached(evidence);
          this.pendingSwap = null;
          const generation = ++this.generation;
          const previous = this.socket;
          clearWebSocketHandlers(socket);
          this.attach(socket, generation);
          this.onOpen(socket, previous);
        };
        socket.onclose = () => {
          if (this.pendingSwap !== swap) return;
          console.warn('[RealtimeSocket] Replacement socket closed before it opened');
          this.pendingSwap = null;
        };
      },
      (error: unknown) => {
        if (this.pendingSwap !== swap) return;
        console.warn('[RealtimeSocket] No ticket for the replacement socket:', error);
        this.pendingSwap = null;
      },
    );
  }

  private abandonSwap(): void {
    const swap = this.pendingSwap;
    if (!swap) return;
    swap.abandoned = true;
    if (swap.timer) clearTimeout(swap.timer);
    if (swap.socket) closeWebSocket(swap.socket, 'Swap abandoned');
    this.pendingSwap = null;
  }

  // A replaced socket stays open a while for the events already on their way, then closes.
  // Its pongs still confirm the commands it carried, and nothing else.
  private retire(socket: WebSocket): void {
    clearWebSocketHandlers(socket);
    if (socket.readyState !== SOCKET_OPEN) {
      this.settle(socket);
      return;
    }
    const entry: { socket: WebSocket; timer: Timer | null } = { socket, timer: null };
    socket.onmessage = (event: MessageEvent) => {
      const message = decodeInboundMessage(event.data);
      if (message?.type === 'event') this.dispatchEvent(message.payload);
      else if (message?.type === 'error') this.dispatchError(message.payload);
      else if (message?.type === 'pong') this.answerPing(socket);
    };
    socket.onclose = () => {
      if (entry.timer) clearTimeout(entry.timer);
      this.retired.delete(entry);
      this.settle(socket);
    };
    entry.timer = setTimeout(() => {
      this.retired.delete(entry);
      closeWebSocket(socket, 'Connection swapped');
      this.settle(socket);
    }, RETIRED_SOCKET_TTL_MS);
    this.retired.add(entry);
    this.sendConfirmationPing(socket);
  }

  // ---- confirmation of sent commands

  private ledger(socket: WebSocket): SocketLedger {
    let ledger = this.ledgers.get(socket);
    if (!ledger) {
      ledger = { handed: 0, unconfirmed: [], pings: [], timer: null };
      this.ledgers.set(socket, ledger);
    }
    return ledger;
  }

  private recordHanded(socket: WebSocket, name: string, onDropped: (() => void) | undefined): void {
    const ledger = this.ledger(socket);
    ledger.unconfirmed.push({ seq: ledger.handed, name, onDropped });
    ledger.handed += 1;
    this.scheduleConfirmation(socket);
  }

  // One ping shortly after commands go out, so that they are confirmed without waiting for the heartbeat. It has
  // no deadline of its own and leaves the heartbeat's state alone.
  private scheduleConfirmation(socket: WebSocket): void {
    const ledger = this.ledgers.get(socket);
    if (!ledger || ledger.timer || ledger.pings.length > 0 || ledger.unconfirmed.length === 0) return;
    ledger.timer = setTimeout(() => {
      ledger.timer = null;
      this.sendConfirmationPing(socket);
    }, CONFIRM_PING_DELAY_MS);
  }

  private sendConfirmationPing(socket: WebSocket): void {
    const ledger = this.ledgers.get(socket);
    if (!ledger || ledger.pings.length > 0 || ledger.unconfirmed.length === 0) return;
    if (socket.readyState !== SOCKET_OPEN) return;
    try {
      socket.send(encodeOutboundEnvelope(createOutboundEnvelope('ping', {})));
    } catch {
      return;
    }
    if (ledger.timer) clearTimeout(ledger.timer);
    ledger.timer = null;
    ledger.pings.push({ covers: ledger.handed, heartbeat: false });
  }

  // A pong answers the oldest outstanding ping of its socket. True when that was the heartbeat's ping (or none
  // was recorded), which the pong handling then completes.
  private answerPing(socket: WebSocket): boolean {
    const ledger = this.ledgers.get(socket);
    const ping = ledger?.pings.shift();
    if (!ledger || !ping) return true;
    let confirmed = 0;
    while (confirmed < ledger.unconfirmed.length && ledger.unconfirmed[confirmed].seq < ping.covers) confirmed += 1;
    ledger.unconfirmed.splice(0, confirmed);
    this.scheduleConfirmation(socket);
    return ping.heartbeat;
  }

  // The socket is gone: whatever it carried without confirmation is reported dropped, once.
  private settle(socket: WebSocket): void {
    const ledger = this.ledgers.get(socket);
    if (!ledger) return;
    this.ledgers.delete(socket);
    if (ledger.timer) clearTimeout(ledger.timer);
    if (ledger.unconfirmed.length === 0) return;
    console.warn(
      '[RealtimeSocket] Socket closed before these commands were confirmed; reported dropped:',
      ledger.unconfirmed.map((c) => c.name),
    );
    for (const command of ledger.unconfirmed) callSafely(command.onDropped, 'onDropped');
  }

  // ---- sending

  private isOpen(): boolean {
    return this.socket?.readyState === SOCKET_OPEN;
  }

  private send(type: EOutboundMessageType, payload: object): boolean {
    const socket = this.socket;
    if (!socket || socket.readyState !== SOCKET_OPEN) return false;
    try {
      socket.send(encodeOutboundEnvelope(createOutboundEnvelope(type, payload)));
    } catch {
      return false;
    }
    this.lastActivity = this.deps.now();
    return true;
  }

  private sendCommandMessage(command: Pick<QueuedCommand, 'name' | 'streamKey' | 'args' | 'onDropped'>): boolean {
    const socket = this.socket;
    if (!socket || !this.send('command', { name: command.name, streamKey: command.streamKey, args: command.args ?? {} })) {
      return false;
    }
    this.recordHanded(socket, command.name, command.onDropped);
    return true;
  }

  // ---- subscriptions

  subscribe = (key: string): boolean => {
    const delayed = this.delayedUnsubscribes.get(key);
    if (delayed) {
      clearTimeout(delayed);
      this.delayedUnsubscribes.delete(key);
      return false;
    }
    const count = this.counts.get(key) ?? 0;
    this.counts.set(key, count + 1);
    if (count !== 0) return false;
    return this.requestSubscribe(key);
  };

  // "subscribe" now on an open socket, else once the next one opens.
  private requestSubscribe(key: string): boolean {
    if (this.isOpen()) {
      this.active.add(key);
      return this.send('subscribe', { streamKey: key });
    }
    this.pending.add(key);
    return false;
  }

  resubscribe = (key: string): boolean => {
    if ((this.counts.get(key) ?? 0) <= 0) return false;
    return this.requestSubscribe(key);
  };

  unsubscribe = (key: string): void => {
    const count = this.counts.get(key) ?? 0;
    if (count <= 0) {
      this.pending.delete(key);
      return;
    }
    if (count > 1) {
      this.counts.set(key, count - 1);
      return;
    }
    const previous = this.delayedUnsubscribes.get(key);
    if (previous) clearTimeout(previous);
    this.delayedUnsubscribes.set(
      key,
      setTimeout(() => {
        this.delayedUnsubscribes.delete(key);
        if (this.counts.get(key) !== 1) return;
        this.counts.delete(key);
        this.active.delete(key);
        this.pending.delete(key);
        if (this.isOpen()) this.send('unsubscribe', { streamKey: key });
      }, UNSUBSCRIBE_DELAY_MS),
    );
  };

  private subscribeAllOnConnect(): void {
    const keys = new Set([...this.pending, ...this.active]);
    this.pending.clear();
    for (const key of keys) {
      this.active.add(key);
      this.send('subscribe', { streamKey: key });
    }
  }

  // ---- commands

  // "sent" means handed to an open socket: the pong to a later ping on that socket confirms it arrived, and if the
  // socket goes first, onDropped reports it. It may have arrived all the same, so a retried send keeps its send
  // request id.
  sendCommand = (
    name: string,
    key: string,
    args?: Record<string, unknown>,
    onDropped?: () => void,
    onSent?: () => void,
    signal?: AbortSignal,
  ): SendCommandResult => {
    if (signal?.aborted) return 'cancelled';
    const command = { name, streamKey: key, args, onDropped, onSent, signal };
    if (this.isOpen()) {
      if (this.deps.now() - this.lastActivity > COMMAND_IDLE_LIMIT_MS) {
        this.enqueue(command);
        this.quickHealthCheck();
        return 'queued';
      }
      if (this.sendCommandMessage(command)) {
        callSafely(onSent, 'onSent');
        return 'sent';
      }
    }
    this.enqueue(command);
    return 'queued';
  };

  private enqueue(command: Omit<QueuedCommand, 'queuedAt' | 'workspaceId'>): void {
    this.queue = this.queue.filter((c) => !c.signal?.aborted);
    if (this.queue.length >= MAX_QUEUED_COMMANDS) {
      const oldest = this.queue.shift()!;
      console.warn('[RealtimeSocket] Command queue full, dropping oldest command:', oldest.name);
      callSafely(oldest.onDropped, 'onDropped');
    }
    this.queue.push({ ...command, queuedAt: this.deps.monotonicNow(), workspaceId: this.workspaceId });
  }

  private drainQueue(): void {
    const now = this.deps.monotonicNow();
    const socket = this.socket;
    const handedBefore = socket ? (this.ledgers.get(socket)?.handed ?? 0) : 0;
    let i = 0;
    while (i < this.queue.length) {
      const command = this.queue[i];
      if (command.signal?.aborted) {
        this.queue.splice(i, 1);
        continue;
      }
      const ours = command.workspaceId === this.workspaceId;
      if (isExpiredSend(command, now)) {
        this.queue.splice(i, 1);
        // The expiry is reported to the workspace that queued it; elsewhere its owner is told it was dropped.
        if (ours) this.raiseExpiredSend(command);
        else callSafely(command.onDropped, 'onDropped');
        continue;
      }
      if (!ours) {
        i += 1;
        continue;
      }
      if (!this.sendCommandMessage(command)) return;
      this.queue.splice(i, 1);
      callSafely(command.onSent, 'onSent');
    }
    // A drained batch is complete at once: ask for its confirmation without waiting.
    if (socket && (this.ledgers.get(socket)?.handed ?? 0) > handedBefore) this.sendConfirmationPing(socket);
  }

  private raiseExpiredSend(command: QueuedCommand): void {
    const args = command.args ?? {};
    this.dispatchError({
      code: EErrorCode.SendRequestExpired,
      message: SEND_REQUEST_EXPIRED_MESSAGE,
      details: {
        command: command.name,
        streamKey: command.streamKey,
        originalMessageId: args.original_message_id ?? args.originalMessageId,
        threadRootId: args.thread_root_id ?? args.threadRootId,
      },
    });
  }

  // ---- dispatch

  addEventHandler = (handler: RealtimeEventHandler): void => {
    this.handlers.add(handler);
  };

  removeEventHandler = (handler: RealtimeEventHandler): void => {
    this.handlers.delete(handler);
  };

  private dispatchEvent(payload: Record<string, unknown>): void {
    const key = payload.streamKey as string;
    for (const handler of Array.from(this.handlers)) {
      try {
        handler(key, payload.data);
      } catch (error) {
        console.error('[RealtimeSocket] Error in event handler:', error);
      }
    }
  }

  private dispatchError(payload: Record<string, unknown>): void {
    const code = String(payload.code ?? '');
    const message = String(payload.message ?? '');
    const details = isRecord(payload.details) ? payload.details : {};
    const key = typeof details.streamKey === 'string' ? details.streamKey : undefined;
    const refusedSubscription =
      code === EErrorCode.Forbidden && (message.includes('subscribe') || message.includes('no access to this channel'));
    if (refusedSubscription) {
      if (key) {
        this.active.delete(key);
        this.pending.delete(key);
      }
    } else {
      console.error('[RealtimeSocket] Error from server:', code, message, details);
    }
    this.update({ lastError: { code, message, details, timestamp: this.deps.now() } });
    const data = { type: 'error', code, message, ...details };
    for (const handler of Array.from(this.handlers)) {
      try {
        handler(key ?? '__error__', data);
      } catch (error) {
        console.error('[RealtimeSocket] Error in error handler:', error);
      }
    }
  }

  /** Stops every timer for good (the owning component unmounted). */
  dispose(): void {
    this.disconnect();
    if (this.slowProbeTimer) clearInterval(this.slowProbeTimer);
    this.slowProbeTimer = null;
  }
}
