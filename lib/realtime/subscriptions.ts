import type { EOutboundMessageType } from './protocol';
import { UNSUBSCRIBE_DELAY_MS } from './timing';
import type { Timer } from './types';

export interface SubscriptionsHost {
  isOpen(): boolean;
  send(type: EOutboundMessageType, payload: object): boolean;
}

/**
 * Counted stream subscriptions. A stream is subscribed on the gateway while it has subscribers, and for
 * UNSUBSCRIBE_DELAY_MS after its last one leaves; every connect subscribes again to all of them.
 */
export class Subscriptions {
  private readonly counts = new Map<string, number>();
  private readonly active = new Set<string>();
  private readonly pending = new Set<string>();
  private readonly delayedUnsubscribes = new Map<string, Timer>();

  constructor(private readonly host: SubscriptionsHost) {}

  subscribe(key: string): boolean {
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
  }

  // "subscribe" now on an open socket, else once the next one opens.
  private requestSubscribe(key: string): boolean {
    if (this.host.isOpen()) {
      this.active.add(key);
      return this.host.send('subscribe', { streamKey: key });
    }
    this.pending.add(key);
    return false;
  }

  resubscribe(key: string): boolean {
    if ((this.counts.get(key) ?? 0) <= 0) return false;
    return this.requestSubscribe(key);
  }

  unsubscribe(key: string): void {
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
        if (this.host.isOpen()) this.host.send('unsubscribe', { streamKey: key });
      }, UNSUBSCRIBE_DELAY_MS),
    );
  }

  subscribeAllOnConnect(): void {
    const keys = new Set([...this.pending, ...this.active]);
    this.pending.clear();
    for (const key of keys) {
      this.active.add(key);
      this.host.send('subscribe', { streamKey: key });
    }
  }

  // The gateway refused the stream: it is not asked for again at the next connect; its subscribers keep their count.
  refused(key: string): void {
    this.active.delete(key);
    this.pending.delete(key);
  }

  // At a disconnect the counts, delayed unsubscribes and active streams go; the pending ones survive.
  clearOnDisconnect(): void {
    this.counts.clear();
    for (const timer of this.delayedUnsubscribes.values()) clearTimeout(timer);
    this.delayedUnsubscribes.clear();
    this.active.clear();
  }
}
