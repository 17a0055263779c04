import type { CommandLedger } from './ledger';
import { decodeInboundMessage } from './protocol';
import { clearWebSocketHandlers, closeWebSocket, getWebSocketUrl, SOCKET_OPEN } from './socket';
import { calculateSwapDelay, RETIRED_SOCKET_TTL_MS } from './timing';
import type { RealtimeDeps, Timer } from './types';

export interface SwapHost {
  readonly deps: RealtimeDeps;
  readonly ledger: CommandLedger;
  workspaceId(): string | undefined;
  isDisposed(): boolean;
  // The replacement opened: it becomes the current socket and the previous one is handed to retire().
  adopt(socket: WebSocket): void;
  dispatchEvent(payload: Record<string, unknown>): void;
  dispatchError(payload: Record<string, unknown>): void;
}

interface PendingSwap {
  timer: Timer | null;
  socket: WebSocket | null;
  abandoned: boolean;
}

/**
 * The move to a replacement socket when the gateway announces it is draining, and the replaced sockets that
 * stay open a while for the events already on their way.
 */
export class SocketSwap {
  private pending: PendingSwap | null = null;
  private readonly retired = new Set<{ socket: WebSocket; timer: Timer | null }>();

  constructor(private readonly host: SwapHost) {}

  onDraining(payload: Record<string, unknown>): void {
    if (this.host.isDisposed() || this.pending) return;
    const swap: PendingSwap = { timer: null, socket: null, abandoned: false };
    this.pending = swap;
    swap.timer = setTimeout(() => this.start(swap), calculateSwapDelay(payload.graceMs, this.host.deps.random));
  }

  private start(swap: PendingSwap): void {
    swap.timer = null;
    const { deps } = this.host;
    const workspaceId = this.host.workspaceId();
    if (!workspaceId) {
      if (this.pending === swap) this.pending = null;
      return;
    }
    deps.getTicket(workspaceId).then(
      ({ ticket }) => {
        if (swap.abandoned || this.pending !== swap) return;
        const evidence = deps.connectivity?.captureConnectivityEvidence();
        const socket = deps.createSocket(getWebSocketUrl(ticket));
        swap.socket = socket;
        socket.onopen = () => {
          if (swap.abandoned || this.pending !== swap) {
            closeWebSocket(socket, 'Swap abandoned');
            return;
          }
          deps.connectivity?.reportApiReached(evidence);
          this.pending = null;
          this.host.adopt(socket);
        };
        socket.onclose = () => {
          if (this.pending !== swap) return;
          console.warn('[RealtimeSocket] Replacement socket closed before it opened');
          this.pending = null;
        };
      },
      (error: unknown) => {
        if (this.pending !== swap) return;
        console.warn('[RealtimeSocket] No ticket for the replacement socket:', error);
        this.pending = null;
      },
    );
  }

  abandon(): void {
    const swap = this.pending;
    if (!swap) return;
    swap.abandoned = true;
    if (swap.timer) clearTimeout(swap.timer);
    if (swap.socket) closeWebSocket(swap.socket, 'Swap abandoned');
    this.pending = null;
  }

  // A replaced socket stays open a while for the events already on their way, then closes.
  // Its pongs still confirm the commands it carried, and nothing else.
  retire(socket: WebSocket): void {
    const { ledger } = this.host;
    clearWebSocketHandlers(socket);
    if (socket.readyState !== SOCKET_OPEN) {
      ledger.settle(socket);
      return;
    }
    const entry: { socket: WebSocket; timer: Timer | null } = { socket, timer: null };
    socket.onmessage = (event: MessageEvent) => {
      const message = decodeInboundMessage(event.data);
      if (message?.type === 'event') this.host.dispatchEvent(message.payload);
      else if (message?.type === 'error') this.host.dispatchError(message.payload);
      else if (message?.type === 'pong') ledger.answerPing(socket);
    };
    socket.onclose = () => {
      if (entry.timer) clearTimeout(entry.timer);
      this.retired.delete(entry);
      ledger.settle(socket);
    };
    entry.timer = setTimeout(() => {
      this.retired.delete(entry);
      closeWebSocket(socket, 'Connection swapped');
      ledger.settle(socket);
    }, RETIRED_SOCKET_TTL_MS);
    this.retired.add(entry);
    ledger.sendConfirmationPing(socket);
  }

  // At a disconnect: the pending swap and every retired socket go.
  closeRetired(): void {
    for (const entry of Array.from(this.retired)) {
      if (entry.timer) clearTimeout(entry.timer);
      closeWebSocket(entry.socket, 'Connection swapped');
      this.host.ledger.settle(entry.socket);
    }
    this.retired.clear();
  }
}
