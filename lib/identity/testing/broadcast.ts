// An in-memory BroadcastChannel shared by every simulated tab of a test: a message reaches each other open channel
// of its name as a later task (after `delayMs`), as a copy, never the channel that sent it.

interface Channel {
  name: string;
  closed: boolean;
  onmessage: ((event: MessageEvent) => void) | null;
}

export class MemoryBroadcastHub {
  delayMs = 0;
  /** Every message posted, in order, for tests that check what crossed between tabs. */
  readonly posted: { name: string; data: unknown }[] = [];
  private readonly open = new Set<Channel>();

  channelClass(): typeof BroadcastChannel {
    const hub = this;
    class MemoryBroadcastChannel implements Channel {
      closed = false;
      onmessage: ((event: MessageEvent) => void) | null = null;

      constructor(readonly name: string) {
        hub.open.add(this);
      }

      postMessage(data: unknown): void {
        if (this.closed) throw new DOMException('The channel is closed.', 'InvalidStateError');
        hub.post(this, data);
      }

      close(): void {
        this.closed = true;
        hub.open.delete(this);
      }
    }
    return MemoryBroadcastChannel as unknown as typeof BroadcastChannel;
  }

  private post(from: Channel, data: unknown): void {
    this.posted.push({ name: from.name, data: structuredClone(data) });
    for (const to of this.open) {
      if (to === from || to.name !== from.name) continue;
      const copy = structuredClone(data);
      setTimeout(() => {
        if (!to.closed) to.onmessage?.({ data: copy } as MessageEvent);
      }, this.delayMs);
    }
  }
}

export function installBroadcastChannel(hub: MemoryBroadcastHub | undefined): void {
  Object.defineProperty(globalThis, 'BroadcastChannel', { value: hub?.channelClass(), configurable: true, writable: true });
}
