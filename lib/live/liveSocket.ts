import { keysToCamelCase } from '@/lib/api';

import { MAX_RECONNECT_ATTEMPTS, PING_INTERVAL_MS, RECONNECT_BASE_DELAY_MS, RECONNECT_MAX_DELAY_MS, type LiveMode } from './constants';
import { liveTexts } from './texts';

export type LiveConnectionStatus = 'disconnected' | 'connecting' | 'connected' | 'error';

export interface LiveSocketSnapshot {
  status: LiveConnectionStatus;
  error: string | null;
}

export interface LiveSocketHandlers {
  onAudio?: (data: string) => void;
  onTurnComplete?: () => void;
  onError?: (message: string) => void;
  onInterrupted?: () => void;
  onUserTranscript?: (text: string) => void;
  onAiTranscript?: (text: string) => void;
}

/** The part of a browser WebSocket the client uses. */
export interface LiveSocketLike {
  readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  send(data: string): void;
  close(code?: number, reason?: string): void;
}

type TimerId = ReturnType<typeof setTimeout>;

export interface LiveSocketDeps {
  createSocket: (url: string) => LiveSocketLike;
  getTicket: (workspaceId: string) => Promise<string>;
  getWorkspaceId: () => string | null | undefined;
  apiUrl: () => string;
  wsPath: (path: string) => string;
  setTimeout?: (fn: () => void, ms: number) => TimerId;
  clearTimeout?: (id: TimerId) => void;
  setInterval?: (fn: () => void, ms: number) => TimerId;
  clearInterval?: (id: TimerId) => void;
  log?: (message: string, detail?: unknown) => void;
}

const OPEN = 1;
const CONNECTING = 0;

/** Attempt n (1-based) waits 1, 2, 4, 8, 16 s, never more than 30 s. */
export function reconnectDelay(attempt: number): number {
  return Math.min(RECONNECT_BASE_DELAY_MS * 2 ** (attempt - 1), RECONNECT_MAX_DELAY_MS);
}

// The URL names the room and mode; the ticket and mode are percent-encoded so they cannot add query parameters.
export function liveSocketUrl(apiUrl: string, wsPath: (path: string) => string, roomId: string, ticket: string, mode: LiveMode): string {
  const base = apiUrl.replace(/^http/, 'ws').replace(/\/$/, '');
  return `${base}${wsPath(`/ws/live/${encodeURIComponent(roomId)}`)}?ticket=${encodeURIComponent(ticket)}&mode=${encodeURIComponent(mode)}`;
}

interface IncomingEvent {
  event?: unknown;
  data?: unknown;
  text?: unknown;
  message?: unknown;
  [key: string]: unknown;
}

// One live call's socket: connects with a fresh ticket each time, pings while connected, and after an unexpected
// close tries again a few times with growing waits. Continuations of an older connection check the generation.
export class LiveSocketClient {
  private socket: LiveSocketLike | null = null;
  private generation = 0;
  private attempts = 0;
  private hungUp = false;
  // a ticket request in flight
  private opening = false;
  private mode: LiveMode = 'audio';
  private pingTimer: TimerId | null = null;
  private retryTimer: TimerId | null = null;
  private snapshot: LiveSocketSnapshot = { status: 'disconnected', error: null };
  private listeners = new Set<() => void>();
  private handlers: LiveSocketHandlers = {};

  constructor(
    private readonly roomId: string | null | undefined,
    private readonly deps: LiveSocketDeps,
  ) {}

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = () => this.snapshot;

  setHandlers(handlers: LiveSocketHandlers): void {
    this.handlers = handlers;
  }

  connect(mode: LiveMode): void {
    if (!this.roomId) return this.fail(liveTexts.roomRequired());
    if (!this.deps.getWorkspaceId()) return this.fail(liveTexts.noActiveTeam());
    const state = this.socket?.readyState;
    if (this.opening || state === CONNECTING || state === OPEN) return;
    this.hungUp = false;
    this.mode = mode;
    void this.open();
  }

  disconnect(): void {
    this.hungUp = true;
    this.opening = false;
    this.attempts = 0;
    this.stopTimers();
    this.generation += 1;
    const socket = this.socket;
    this.socket = null;
    if (socket) {
      if (socket.readyState === OPEN) this.sendRaw(socket, { type: 'end' });
      detach(socket);
      try {
        socket.close(1000, 'Call ended');
      } catch {
        // already closed
      }
    }
    this.set({ status: 'disconnected' });
  }

  sendAudioChunk(data: string): void {
    this.send({ type: 'audio_chunk', data });
  }

  sendVideoFrame(data: string): void {
    this.send({ type: 'video_frame', data, mime_type: 'image/jpeg' });
  }

  sendText(text: string): void {
    this.send({ type: 'text', text });
  }

  sendEndOfTurn(): void {
    this.send({ type: 'end_of_turn' });
  }

  private async open(): Promise<void> {
    this.closeSocket();
    this.stopTimers();
    const generation = ++this.generation;
    this.set({ status: 'connecting' });
    const workspaceId = this.deps.getWorkspaceId();
    if (!workspaceId) return this.fail(liveTexts.noActiveTeam());
    let socket: LiveSocketLike;
    this.opening = true;
    try {
      const ticket = await this.deps.getTicket(workspaceId);
      if (generation !== this.generation) return;
      socket = this.deps.createSocket(liveSocketUrl(this.deps.apiUrl(), this.deps.wsPath, this.roomId as string, ticket, this.mode));
    } catch (error) {
      if (generation !== this.generation) return;
      const message = error instanceof Error && error.message ? error.message : liveTexts.failedToConnect();
      return this.fail(message);
    } finally {
      if (generation === this.generation) this.opening = false;
    }
    this.socket = socket;
    socket.onmessage = (event) => {
      if (generation === this.generation) this.receive(event.data);
    };
    socket.onerror = () => {
      if (generation === this.generation) this.set({ status: 'error', error: liveTexts.socketError() });
    };
    socket.onclose = () => {
      if (generation === this.generation) this.closed();
    };
  }

  private closed(): void {
    this.stopTimers();
    this.socket = null;
    if (this.hungUp) {
      this.set({ status: 'disconnected' });
      return;
    }
    if (this.attempts >= MAX_RECONNECT_ATTEMPTS) {
      this.set({ status: 'error', error: liveTexts.connectionLost() });
      return;
    }
    this.attempts += 1;
    const generation = this.generation;
    this.set({ status: 'connecting' });
    this.retryTimer = this.timers().setTimeout(() => {
      this.retryTimer = null;
      if (generation === this.generation && !this.hungUp) void this.open();
    }, reconnectDelay(this.attempts));
  }

  private receive(raw: unknown): void {
    let message: IncomingEvent;
    try {
      message = keysToCamelCase<IncomingEvent>(JSON.parse(String(raw)));
    } catch (error) {
      this.log('Could not parse a live WebSocket message', error);
      return;
    }
    if (!message || typeof message !== 'object') return;
    const text = typeof message.text === 'string' ? message.text : '';
    switch (message.event) {
      case 'connected':
        this.attempts = 0;
        this.set({ status: 'connected', error: null });
        this.startPing();
        return;
      case 'audio_chunk':
        if (typeof message.data === 'string') this.handlers.onAudio?.(message.data);
        return;
      case 'turn_complete':
        this.handlers.onTurnComplete?.();
        return;
      case 'error': {
        const errorText = typeof message.message === 'string' && message.message ? message.message : liveTexts.unknownError();
        this.set({ error: errorText });
        this.handlers.onError?.(errorText);
        return;
      }
      case 'pong':
        return;
      case 'text':
        this.log('Live text', text);
        return;
      case 'user_transcript':
        this.handlers.onUserTranscript?.(text);
        return;
      case 'ai_transcript':
        this.handlers.onAiTranscript?.(text);
        return;
      case 'interrupted':
        this.handlers.onInterrupted?.();
        return;
      case 'reconnecting':
        this.log('Live session reconnecting', { reason: message.reason, timeLeft: message.timeLeft });
        this.set({ status: 'connecting' });
        return;
      case 'reconnected':
        this.log('Live session reconnected', { reconnectCount: message.reconnectCount });
        this.set({ status: 'connected' });
        return;
      default:
        this.log('Unknown live WebSocket event:', message.event);
    }
  }

  private startPing(): void {
    if (this.pingTimer !== null) this.timers().clearInterval(this.pingTimer);
    this.pingTimer = this.timers().setInterval(() => this.send({ type: 'ping' }), PING_INTERVAL_MS);
  }

  private send(message: Record<string, unknown>): void {
    const socket = this.socket;
    if (socket && socket.readyState === OPEN) this.sendRaw(socket, message);
  }

  private sendRaw(socket: LiveSocketLike, message: Record<string, unknown>): void {
    try {
      socket.send(JSON.stringify(message));
    } catch (error) {
      this.log('Could not send on the live WebSocket', error);
    }
  }

  private closeSocket(): void {
    const socket = this.socket;
    this.socket = null;
    if (!socket) return;
    detach(socket);
    try {
      socket.close(1000, 'Reconnecting');
    } catch {
      // already closed
    }
  }

  private stopTimers(): void {
    const timers = this.timers();
    if (this.pingTimer !== null) timers.clearInterval(this.pingTimer);
    if (this.retryTimer !== null) timers.clearTimeout(this.retryTimer);
    this.pingTimer = null;
    this.retryTimer = null;
  }

  private fail(message: string): void {
    this.set({ status: 'error', error: message });
  }

  private set(changes: Partial<LiveSocketSnapshot>): void {
    const next = { ...this.snapshot, ...changes };
    if (next.status === this.snapshot.status && next.error === this.snapshot.error) return;
    this.snapshot = next;
    for (const listener of this.listeners) listener();
  }

  private timers() {
    return {
      setTimeout: this.deps.setTimeout ?? ((fn: () => void, ms: number) => setTimeout(fn, ms)),
      clearTimeout: this.deps.clearTimeout ?? ((id: TimerId) => clearTimeout(id)),
      setInterval: this.deps.setInterval ?? ((fn: () => void, ms: number) => setInterval(fn, ms)),
      clearInterval: this.deps.clearInterval ?? ((id: TimerId) => clearInterval(id)),
    };
  }

  private log(message: string, detail?: unknown): void {
    (this.deps.log ?? ((m: string, d?: unknown) => console.warn(m, d)))(message, detail);
  }
}

function detach(socket: LiveSocketLike): void {
  socket.onopen = null;
  socket.onmessage = null;
  socket.onerror = null;
  socket.onclose = null;
}
