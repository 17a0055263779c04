import type { QueryClient } from '@tanstack/react-query';

import {
  ESSESystemEventType,
  isSSEEnvelope,
  resolveSSEEventType,
  SSE_PROTOCOL_VERSION,
  SSE_SYSTEM_EVENT_TYPE_TO_LEGACY,
} from './protocol';

// The stream knows its own events only; each domain hands it the handlers of its events. A handler is heard
// under its type and, when it has one, its older name.

/** What a handler gets besides the event's data. */
export interface SSEHandlerContext {
  queryClient: QueryClient;
  getActiveWorkspaceId(): string | undefined;
  getUserId(): string | undefined;
  /** False once the connection that heard the event has been replaced. */
  isCurrentConnection(): boolean;
  onStreamOpened(): void;
  onActivity(): void;
}

export interface StreamEventHandler {
  type: string;
  legacyType?: string;
  handle(data: Record<string, unknown>, context: SSEHandlerContext): void;
}

/**
 * A domain's part of the refetch after a gap: it starts cancelling its fetches at once; every domain's refresh
 * runs once all of them are cancelled.
 */
export type StreamResyncHandler = (context: SSEHandlerContext, activeWorkspaceId: string | undefined) => { cancelled: Promise<unknown>; refresh(): void };

export interface StreamHandlers {
  events?: readonly StreamEventHandler[];
  resync?: StreamResyncHandler;
}

export interface EventSourceLike {
  addEventListener(type: string, listener: (event: MessageEvent) => void): void;
}

const SYSTEM_HANDLERS: StreamEventHandler[] = [
  {
    type: ESSESystemEventType.Connected,
    legacyType: SSE_SYSTEM_EVENT_TYPE_TO_LEGACY[ESSESystemEventType.Connected],
    handle: (data, context) => {
      if (isSSEEnvelope(data) && data.v !== SSE_PROTOCOL_VERSION) {
        console.warn(`SSE protocol version mismatch: expected ${SSE_PROTOCOL_VERSION}, got ${data.v}`);
      }
      context.onStreamOpened();
    },
  },
  { type: ESSESystemEventType.Heartbeat, legacyType: SSE_SYSTEM_EVENT_TYPE_TO_LEGACY[ESSESystemEventType.Heartbeat], handle: () => {} },
];

/** The stream's handlers and every domain's, looked up by type or older name. */
export class StreamHandlerTable {
  private readonly byType = new Map<string, StreamEventHandler>();
  private readonly legacyToType = new Map<string, string>();
  private readonly knownTypes: ReadonlySet<string>;
  private readonly resyncs: StreamResyncHandler[];

  constructor(domains: readonly StreamHandlers[]) {
    for (const handler of [...SYSTEM_HANDLERS, ...domains.flatMap((d) => d.events ?? [])]) {
      if (this.byType.has(handler.type)) throw new Error(`Two handlers for the stream event ${handler.type}`);
      this.byType.set(handler.type, handler);
      if (handler.legacyType) this.legacyToType.set(handler.legacyType, handler.type);
    }
    this.knownTypes = new Set([...Object.values(ESSESystemEventType), ...this.byType.keys()]);
    this.resyncs = domains.flatMap((d) => (d.resync ? [d.resync] : []));
  }

  get types(): string[] {
    return [...this.byType.keys()];
  }

  handle(listenerType: string, rawData: unknown, context: SSEHandlerContext): void {
    if (!context.isCurrentConnection()) return;
    context.onActivity();
    let parsed: unknown;
    if (typeof rawData === 'string' && rawData !== '') {
      try {
        parsed = JSON.parse(rawData);
      } catch {
        parsed = undefined;
      }
    }
    let data: Record<string, unknown>;
    if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) data = parsed as Record<string, unknown>;
    else if (listenerType === ESSESystemEventType.Connected || listenerType === SSE_SYSTEM_EVENT_TYPE_TO_LEGACY[ESSESystemEventType.Connected]) data = {};
    else {
      console.warn(`Malformed SSE event: ${listenerType}`);
      return;
    }
    const type = resolveSSEEventType(data, this.legacyToType.get(listenerType) ?? listenerType, this.knownTypes);
    try {
      this.byType.get(type)?.handle(data, context);
    } catch (error) {
      console.error(`Error processing SSE event ${type}:`, error);
    }
  }

  /** Listens to every handled type under its name and its older name. */
  attach(eventSource: EventSourceLike, context: SSEHandlerContext): void {
    for (const handler of this.byType.values()) {
      const listener = (event: MessageEvent) => this.handle(handler.type, event.data, context);
      eventSource.addEventListener(handler.type, listener);
      if (handler.legacyType) eventSource.addEventListener(handler.legacyType, listener);
    }
  }

  async resync(context: SSEHandlerContext, activeWorkspaceId: string | undefined): Promise<void> {
    try {
      const steps = this.resyncs.map((resync) => resync(context, activeWorkspaceId));
      await Promise.all(steps.map((step) => step.cancelled));
      for (const step of steps) step.refresh();
    } catch (error) {
      console.error('Error refetching state after stream gap:', error);
    }
  }
}
