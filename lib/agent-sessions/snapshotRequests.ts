import { CONTROL_WAIT_MS, type SessionControlError } from './controlTypes';

// How the control channel reads its session: one request for a snapshot out at a time (one asked for meanwhile is
// sent once it is answered), each waited for at most CONTROL_WAIT_MS, and the wait for the snapshot that answers a
// new subscription.

type Timer = ReturnType<typeof setTimeout>;

export interface SnapshotRequestDeps {
  /** Hands the request to the gateway; `onDropped` means it may or may not have arrived. May throw. */
  send(requestId: string, onDropped: () => void): void;
  randomUUID(): string;
  /** A request failed (no error: it went unanswered), or a new subscription brought no snapshot in time. */
  onFailed(error?: SessionControlError): void;
}

export class SnapshotRequests {
  private request: { requestId: string; timer: Timer } | null = null;
  private again = false;
  private subscriptionWait: Timer | null = null;

  constructor(private readonly deps: SnapshotRequestDeps) {}

  /** A request is out. */
  get requesting(): boolean {
    return !!this.request;
  }

  /** A request is out or a subscription's snapshot is awaited. */
  get waiting(): boolean {
    return !!this.request || !!this.subscriptionWait;
  }

  isOut(requestId: string | undefined): boolean {
    return !!this.request && this.request.requestId === requestId;
  }

  /** Sends a request, or asks again once the one out is answered. */
  ask(): void {
    if (this.request) {
      this.again = true;
      return;
    }
    const requestId = this.deps.randomUUID();
    const timer = setTimeout(() => this.fail(), CONTROL_WAIT_MS);
    this.request = { requestId, timer };
    try {
      this.deps.send(requestId, () => {
        if (this.request?.requestId === requestId) this.fail();
      });
    } catch {
      this.fail();
    }
  }

  /** The request out was answered; whether one was asked for meanwhile (which is then forgotten). */
  answered(): boolean {
    if (this.request) clearTimeout(this.request.timer);
    this.request = null;
    const again = this.again;
    this.again = false;
    return again;
  }

  fail(error?: SessionControlError): void {
    if (this.request) clearTimeout(this.request.timer);
    this.request = null;
    this.again = false;
    this.deps.onFailed(error);
  }

  waitForSubscription(): void {
    this.subscriptionWait = setTimeout(() => {
      this.subscriptionWait = null;
      this.deps.onFailed();
    }, CONTROL_WAIT_MS);
  }

  subscriptionAnswered(): void {
    if (this.subscriptionWait) clearTimeout(this.subscriptionWait);
    this.subscriptionWait = null;
  }

  clear(): void {
    this.subscriptionAnswered();
    if (this.request) clearTimeout(this.request.timer);
    this.request = null;
    this.again = false;
  }
}
