import { createOutboundEnvelope, encodeOutboundEnvelope } from './protocol';
import { SOCKET_OPEN } from './socket';
import { CONFIRM_PING_DELAY_MS } from './timing';
import { callSafely, type Timer } from './types';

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

/** Commands handed to each socket, awaiting the pong that confirms them. */
export class CommandLedger {
  private readonly ledgers = new Map<WebSocket, SocketLedger>();

  private ledger(socket: WebSocket): SocketLedger {
    let ledger = this.ledgers.get(socket);
    if (!ledger) {
      ledger = { handed: 0, unconfirmed: [], pings: [], timer: null };
      this.ledgers.set(socket, ledger);
    }
    return ledger;
  }

  handedCount(socket: WebSocket | null): number {
    return socket ? (this.ledgers.get(socket)?.handed ?? 0) : 0;
  }

  recordHanded(socket: WebSocket, name: string, onDropped: (() => void) | undefined): void {
    const ledger = this.ledger(socket);
    ledger.unconfirmed.push({ seq: ledger.handed, name, onDropped });
    ledger.handed += 1;
    this.scheduleConfirmation(socket);
  }

  // The heartbeat's ping went out on this socket: its pong covers what was handed before it.
  recordHeartbeatPing(socket: WebSocket): void {
    const ledger = this.ledger(socket);
    ledger.pings.push({ covers: ledger.handed, heartbeat: true });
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

  sendConfirmationPing(socket: WebSocket): void {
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
  answerPing(socket: WebSocket): boolean {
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
  settle(socket: WebSocket): void {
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
}
