import { Dispatcher } from './dispatch';
import { registeredRealtimeExtensions } from './extensions';
import { Heartbeat } from './heartbeat';
import { CommandLedger } from './ledger';
import { ERealtimeConnectionStatus, type RealtimeEnvelope } from './protocol';
import { CommandQueue } from './queue';
import { SocketSession } from './session';
import { getRealtimeTicket, SOCKET_CLOSED, SOCKET_OPEN } from './socket';
import { SnapshotStore } from './state';
import { Subscriptions } from './subscriptions';
import { SocketSwap } from './swap';
import { COMMAND_IDLE_LIMIT_MS, DEFAULT_REALTIME_OPTIONS, type RealtimeOptions } from './timing';
import {
  callSafely,
  type NetworkReport,
  type QueuedCommand,
  type RealtimeDeps,
  type RealtimeErrorPayload,
  type RealtimeEventHandler,
  type RealtimeExtension,
  type RealtimeSnapshot,
  type SendCommandResult,
} from './types';

export type {
  ConnectivityReporter,
  NetworkReport,
  QueuedCommand,
  RealtimeDeps,
  RealtimeError,
  RealtimeErrorPayload,
  RealtimeEventHandler,
  RealtimeExtension,
  RealtimeSnapshot,
  SendCommandResult,
} from './types';

const defaultDeps: RealtimeDeps = {
  createSocket: (url) => new WebSocket(url),
  getTicket: (workspaceId) => getRealtimeTicket({ workspaceId }),
  now: () => Date.now(),
  monotonicNow: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
  random: Math.random,
  extensions: registeredRealtimeExtensions,
};

// The first extension that expires a queued command decides.
function expireQueued(extensions: Iterable<RealtimeExtension>, command: QueuedCommand, waitedMs: number): RealtimeErrorPayload | undefined {
  for (const extension of extensions) {
    const error = extension.expireQueued?.({ name: command.name, streamKey: command.streamKey, args: command.args }, waitedMs);
    if (error) return error;
  }
  return undefined;
}

/**
 * One gateway connection for the active workspace, with its subscriptions and command queue. Framework-free: the
 * hook owns one and forwards the page's focus, visibility and network signals to it. This class only wires the
 * parts together: the socket session, its heartbeat, the swap on draining, the ledger of sent commands, the
 * subscriptions, the queue and the dispatch.
 */
export class RealtimeConnection {
  readonly options: RealtimeOptions;
  private readonly deps: RealtimeDeps;
  private workspaceId: string | undefined;
  private network: { online: boolean; type: string | null } | null = null;

  private readonly state: SnapshotStore;
  private readonly ledger = new CommandLedger();
  private readonly session: SocketSession;
  private readonly heartbeat: Heartbeat;
  private readonly swap: SocketSwap;
  private readonly subscriptions: Subscriptions;
  private readonly queue = new CommandQueue();
  private readonly dispatcher: Dispatcher;

  constructor(options: Partial<RealtimeOptions> = {}, deps: Partial<RealtimeDeps> = {}) {
    this.options = { ...DEFAULT_REALTIME_OPTIONS, ...options };
    this.deps = { ...defaultDeps, ...deps };
    const update = (patch: Partial<RealtimeSnapshot>) => this.state.update(patch);
    const workspaceId = () => this.workspaceId;
    const settle = (socket: WebSocket) => this.ledger.settle(socket);
    this.state = new SnapshotStore((snapshot) => this.heartbeat.followSlowState(snapshot));
    this.session = new SocketSession({
      deps: this.deps,
      options: this.options,
      workspaceId,
      update,
      abandonSwap: () => this.swap.abandon(),
      resetHeartbeat: () => this.heartbeat.reset(),
      opened: (socket, previous) => this.onOpen(socket, previous),
      received: (socket, message) => this.onMessage(socket, message),
      settle,
    });
    this.heartbeat = new Heartbeat({
      options: this.options,
      ledger: this.ledger,
      connectivity: this.deps.connectivity,
      now: () => this.deps.now(),
      socket: () => this.session.current,
      update,
      pongTimedOut: () => {
        if (this.session.isDisposed) return;
        console.warn('[RealtimeSocket] No pong received within timeout, connection is dead');
        this.session.dropCurrent();
        this.session.scheduleReconnect();
      },
      probeAgain: () => this.probe(),
    });
    this.swap = new SocketSwap({
      deps: this.deps,
      ledger: this.ledger,
      workspaceId,
      isDisposed: () => this.session.isDisposed,
      adopt: (socket) => this.session.adopt(socket),
      dispatchEvent: (payload) => this.dispatcher.event(payload),
      dispatchError: (payload) => this.dispatcher.error(payload),
    });
    this.subscriptions = new Subscriptions({
      isOpen: () => this.session.isOpen(),
      send: (type, payload) => this.session.send(type, payload),
    });
    this.dispatcher = new Dispatcher({
      now: () => this.deps.now(),
      extensions: () => this.deps.extensions(),
      recordError: (lastError) => update({ lastError }),
      subscriptionRefused: (key) => this.subscriptions.refused(key),
    });
  }

  // ---- published state

  getSnapshot = (): RealtimeSnapshot => this.state.get();

  subscribeSnapshot = (listener: () => void): (() => void) => this.state.subscribe(listener);

  get currentWorkspaceId(): string | undefined {
    return this.workspaceId;
  }

  get queuedCommandCount(): number {
    return this.queue.size;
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

  connect = (): void => this.session.connect();

  disconnect = (): void => {
    this.session.stop();
    this.heartbeat.reset();
    this.swap.abandon();
    this.swap.closeRetired();
    this.subscriptions.clearOnDisconnect();
    this.session.closeCurrent('Workspace changed');
    this.state.update({ connectionStatus: ERealtimeConnectionStatus.Disconnected, isSlow: false, isRefused: false });
  };

  private onOpen(socket: WebSocket, previous: WebSocket | null): void {
    this.heartbeat.reset();
    this.session.markOpen(socket);
    this.state.update({ connectionStatus: ERealtimeConnectionStatus.Connected });
    this.subscriptions.subscribeAllOnConnect();
    this.drainQueue();
    this.heartbeat.start();
    if (previous && previous !== socket) this.swap.retire(previous);
  }

  private onMessage(socket: WebSocket, message: RealtimeEnvelope): void {
    switch (message.type) {
      case 'event':
        this.dispatcher.event(message.payload);
        break;
      case 'error':
        this.dispatcher.error(message.payload);
        break;
      case 'pong':
        if (this.ledger.answerPing(socket)) this.onPong();
        break;
      case 'draining':
        this.swap.onDraining(message.payload);
        break;
      default:
        break;
    }
  }

  // ---- heartbeat, probe, page and network signals

  private onPong(): void {
    this.heartbeat.pong();
    this.session.touch();
    this.drainQueue();
  }

  probe = (): boolean => {
    if (!this.session.isOpen()) {
      this.session.reconnectNow();
      return false;
    }
    return this.heartbeat.probe();
  };

  cancelProbe = (): void => this.heartbeat.cancelProbe();

  onPageVisible = (): void => {
    const socket = this.session.current;
    if (socket && socket.readyState !== SOCKET_CLOSED) {
      if (socket.readyState !== SOCKET_OPEN) return;
      if (this.session.idleMs() > this.options.staleThreshold) {
        if (this.session.isDisposed) return;
        this.session.dropCurrent();
        this.connect();
      } else {
        this.heartbeat.quickHealthCheck();
      }
      return;
    }
    if (this.session.isDisposed) return;
    this.session.resetAttempts();
    this.connect();
  };

  onNetworkState = (state: NetworkReport): void => {
    const online = state.isConnected === true && state.isInternetReachable !== false;
    const type = state.type ?? null;
    const prev = this.network;
    this.network = { online, type };
    if (!online) return;
    const changed = !prev || !prev.online || prev.type !== type;
    if (!changed || this.session.isDisposed || this.state.get().isRefused) return;
    if (this.session.isOpen()) this.heartbeat.quickHealthCheck();
    else {
      this.session.resetAttempts();
      this.connect();
    }
  };

  // ---- subscriptions

  subscribe = (key: string): boolean => this.subscriptions.subscribe(key);

  resubscribe = (key: string): boolean => this.subscriptions.resubscribe(key);

  unsubscribe = (key: string): void => this.subscriptions.unsubscribe(key);

  // ---- commands

  private sendCommandMessage(command: Pick<QueuedCommand, 'name' | 'streamKey' | 'args' | 'onDropped'>): boolean {
    const socket = this.session.current;
    const payload = { name: command.name, streamKey: command.streamKey, args: command.args ?? {} };
    if (!socket || !this.session.send('command', payload)) return false;
    this.ledger.recordHanded(socket, command.name, command.onDropped);
    return true;
  }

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
    if (this.session.isOpen()) {
      if (this.session.idleMs() > COMMAND_IDLE_LIMIT_MS) {
        this.enqueue(command);
        this.heartbeat.quickHealthCheck();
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
    this.queue.enqueue({ ...command, queuedAt: this.deps.monotonicNow(), workspaceId: this.workspaceId });
  }

  private drainQueue(): void {
    const socket = this.session.current;
    const handedBefore = this.ledger.handedCount(socket);
    const extensions = Array.from(this.deps.extensions());
    const drained = this.queue.drain({
      now: this.deps.monotonicNow(),
      workspaceId: this.workspaceId,
      expire: (command, waitedMs) => expireQueued(extensions, command, waitedMs),
      raise: (error) => this.dispatcher.error({ ...error }),
      send: (command) => this.sendCommandMessage(command),
    });
    // A drained batch is complete at once: ask for its confirmation without waiting.
    if (drained && socket && this.ledger.handedCount(socket) > handedBefore) this.ledger.sendConfirmationPing(socket);
  }

  // ---- dispatch

  addEventHandler = (handler: RealtimeEventHandler): void => this.dispatcher.add(handler);

  removeEventHandler = (handler: RealtimeEventHandler): void => this.dispatcher.remove(handler);

  /** Stops every timer for good (the owning component unmounted). */
  dispose(): void {
    this.disconnect();
    this.heartbeat.dispose();
  }
}
