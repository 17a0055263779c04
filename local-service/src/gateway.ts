import type { IncomingMessage } from 'node:http';

// What the realtime gateway offers the service's other areas: who a ticket belongs to, handlers for a kind of
// stream ("channel" + "chat" for "channel:<id>::chat"), and pushing events to a stream's subscribers. The gateway
// (routes/realtime.ts) fills in `publish`; the areas register their handlers.

export interface GatewayPeer {
  readonly id: number;
  readonly workspaceId: string;
  // the signed-in person the ticket was issued to, or null for a ticket asked for without a session
  readonly userId: string | null;
  send(type: string, payload: unknown): void;
  sendError(code: string, message: string, details?: Record<string, unknown>): void;
  /** Closes the socket from the service's side, as a dropped connection. */
  drop(): void;
}

export interface Refusal {
  code: string;
  message: string;
}

export interface StreamHandler {
  /** Whether the peer may subscribe to the stream of this id: undefined lets it in. */
  subscribe(peer: GatewayPeer, id: string, streamKey: string): Refusal | undefined;
  /** Runs a command sent on the stream. */
  command(peer: GatewayPeer, id: string, streamKey: string, name: string, args: Record<string, unknown>): void;
}

export class GatewayStreams {
  // The user id of a ticket request's signed-in person; the identity area sets it.
  identify: (req: IncomingMessage) => string | undefined = () => undefined;
  // Takes a one-time realtime ticket (other sockets accept the gateway's tickets); the gateway fills it in.
  takeTicket: (ticket: string | null) => { workspaceId: string; userId: string | null } | undefined = () => undefined;
  // Sends an event to every socket subscribed to the stream that passes `to`; answers how many got it.
  publish: (streamKey: string, data: unknown, to?: (peer: GatewayPeer) => boolean) => number = () => 0;
  private handlers = new Map<string, StreamHandler>();

  handle(kind: string, channel: string, handler: StreamHandler): void {
    this.handlers.set(`${kind}::${channel}`, handler);
  }

  handlerOf(kind: string, channel: string): StreamHandler | undefined {
    return this.handlers.get(`${kind}::${channel}`);
  }
}
