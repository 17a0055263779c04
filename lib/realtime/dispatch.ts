import { EErrorCode } from './protocol';
import { isRecord, type RealtimeError, type RealtimeEventHandler, type RealtimeExtension } from './types';

export interface DispatcherHost {
  now(): number;
  extensions(): Iterable<RealtimeExtension>;
  recordError(error: RealtimeError): void;
  // The gateway refused a subscription to this stream.
  subscriptionRefused(streamKey: string): void;
}

/** Hands gateway events and errors, and locally raised errors, to every handler. */
export class Dispatcher {
  private readonly handlers = new Set<RealtimeEventHandler>();

  constructor(private readonly host: DispatcherHost) {}

  add(handler: RealtimeEventHandler): void {
    this.handlers.add(handler);
  }

  remove(handler: RealtimeEventHandler): void {
    this.handlers.delete(handler);
  }

  private each(key: string, data: unknown, what: string): void {
    const handlers: RealtimeEventHandler[] = Array.from(this.handlers);
    for (const extension of this.host.extensions()) if (extension.onMessage) handlers.push(extension.onMessage);
    for (const handler of handlers) {
      try {
        handler(key, data);
      } catch (error) {
        console.error(`[RealtimeSocket] Error in ${what}:`, error);
      }
    }
  }

  event(payload: Record<string, unknown>): void {
    this.each(payload.streamKey as string, payload.data, 'event handler');
  }

  error(payload: Record<string, unknown>): void {
    const code = String(payload.code ?? '');
    const message = String(payload.message ?? '');
    const details = isRecord(payload.details) ? payload.details : {};
    const key = typeof details.streamKey === 'string' ? details.streamKey : undefined;
    // Told apart by its code and the stream it names, never by its wording.
    if (code === EErrorCode.Forbidden && key !== undefined) {
      this.host.subscriptionRefused(key);
    } else {
      console.error('[RealtimeSocket] Error from server:', code, message, details);
    }
    this.host.recordError({ code, message, details, timestamp: this.host.now() });
    this.each(key ?? '__error__', { type: 'error', code, message, ...details }, 'error handler');
  }
}
