import type { CommandLedger } from './ledger';
import { createOutboundEnvelope, encodeOutboundEnvelope } from './protocol';
import { SOCKET_OPEN } from './socket';
import { PROBE_INTERVAL_MS, PROBE_TIMEOUT_MS, type RealtimeOptions } from './timing';
import type { ConnectivityReporter, RealtimeSnapshot, Timer } from './types';

export interface HeartbeatHost {
  readonly options: RealtimeOptions;
  readonly ledger: CommandLedger;
  readonly connectivity?: ConnectivityReporter;
  now(): number;
  socket(): WebSocket | null;
  update(patch: Partial<RealtimeSnapshot>): void;
  // A ping went unanswered past its deadline: the socket is presumed dead.
  pongTimedOut(): void;
  // The slow-connection probe, run again every PROBE_INTERVAL_MS while slow.
  probeAgain(): void;
}

/**
 * Heartbeat pings and their pongs, the quick health check, and the slow-connection probe. One ping at a time:
 * a health check or probe during an outstanding ping measures that ping.
 */
export class Heartbeat {
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private pongTimer: Timer | null = null;
  private awaitingPong = false;
  private pingSentAt = 0;
  private pingEvidence: unknown;
  // Runs while a probe waits for its pong; isProbing mirrors it.
  private probeTimer: Timer | null = null;
  private slowProbeTimer: ReturnType<typeof setInterval> | null = null;

  constructor(private readonly host: HeartbeatHost) {}

  start(): void {
    const { heartbeatInterval, heartbeatTimeout } = this.host.options;
    this.heartbeatTimer = setInterval(() => this.ping(heartbeatTimeout), heartbeatInterval);
  }

  reset(): void {
    if (this.heartbeatTimer) clearInterval(this.heartbeatTimer);
    if (this.pongTimer) clearTimeout(this.pongTimer);
    if (this.probeTimer) clearTimeout(this.probeTimer);
    this.heartbeatTimer = null;
    this.pongTimer = null;
    this.probeTimer = null;
    this.awaitingPong = false;
    this.pingEvidence = undefined;
    this.host.update({ isProbing: false, isSlow: false });
  }

  private ping(deadline: number): void {
    const socket = this.host.socket();
    if (!socket || socket.readyState !== SOCKET_OPEN || this.awaitingPong) return;
    this.awaitingPong = true;
    this.pingSentAt = this.host.now();
    this.pingEvidence = this.host.connectivity?.captureConnectivityEvidence();
    try {
      socket.send(encodeOutboundEnvelope(createOutboundEnvelope('ping', {})));
      this.host.ledger.recordHeartbeatPing(socket);
    } catch {
      // the close that follows schedules the reconnect
    }
    this.pongTimer = setTimeout(() => {
      this.pongTimer = null;
      if (!this.awaitingPong) return;
      this.host.pongTimedOut();
    }, deadline);
  }

  quickHealthCheck(): void {
    this.ping(this.host.options.quickHealthCheckTimeout);
  }

  // The pong of the heartbeat's ping. Only a probe still waiting for it clears the slow state: a pong that comes
  // after the probe gave up, or while no probe runs, says nothing about whether the connection is still slow.
  pong(): void {
    if (this.pongTimer) clearTimeout(this.pongTimer);
    this.pongTimer = null;
    this.awaitingPong = false;
    const evidence = this.pingEvidence;
    this.pingEvidence = undefined;
    this.host.connectivity?.reportApiReached(evidence);
    if (!this.probeTimer) return;
    clearTimeout(this.probeTimer);
    this.probeTimer = null;
    this.host.update({ isProbing: false, isSlow: false });
  }

  // Over an open socket: true, and the socket is marked slow unless its ping is answered within PROBE_TIMEOUT_MS
  // of being sent.
  probe(): boolean {
    if (this.probeTimer) return true;
    this.ping(this.host.options.heartbeatTimeout);
    this.host.update({ isProbing: true });
    const waited = this.host.now() - this.pingSentAt;
    this.probeTimer = setTimeout(() => {
      this.probeTimer = null;
      this.host.update({ isProbing: false, isSlow: true });
    }, Math.max(0, PROBE_TIMEOUT_MS - waited));
    return true;
  }

  cancelProbe(): void {
    if (this.probeTimer) clearTimeout(this.probeTimer);
    this.probeTimer = null;
    this.host.update({ isProbing: false });
  }

  // While slow and connected, probe every PROBE_INTERVAL_MS until a probe gets its pong in time.
  followSlowState(snapshot: RealtimeSnapshot): void {
    const wanted = snapshot.isSlow && snapshot.isConnected;
    if (wanted && !this.slowProbeTimer) this.slowProbeTimer = setInterval(() => this.host.probeAgain(), PROBE_INTERVAL_MS);
    else if (!wanted && this.slowProbeTimer) {
      clearInterval(this.slowProbeTimer);
      this.slowProbeTimer = null;
    }
  }

  dispose(): void {
    if (this.slowProbeTimer) clearInterval(this.slowProbeTimer);
    this.slowProbeTimer = null;
  }
}
