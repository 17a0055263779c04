import type { IncomingMessage, ServerResponse } from 'node:http';

import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';

import { TICKET_TTL_MS, TicketBook } from './realtime';

// The notification event stream: tickets, the stream with connected, ready and heartbeats, and control routes
// that push an event (new or older name, envelope or flat) and drop every stream.

export const HEARTBEAT_MS = 15000;

const LEGACY_NAMES: Record<string, string> = {
  'system:connected': 'connected',
  'system:ready': 'ready',
  'system:resync_required': 'resync_required',
  'system:heartbeat': 'heartbeat',
  'system:error': 'error',
  'notification:new': 'new_notification',
  'channel:layout_changed': 'channel_layout_changed',
  'channel:last_message_updated': 'channel_last_message_updated',
  'channel:live_changed': 'live_channels_changed',
  'channel:dms_changed': 'dms_changed',
  'read_state:changed': 'read_state_changed',
};

interface Stream {
  id: number;
  res: ServerResponse;
  heartbeat: NodeJS.Timeout;
  // The person whose ticket opened the stream, when the ticket request was signed in.
  userId?: string;
}

/** What other areas reach of the stream: who asks for a ticket, and events for one person's streams. */
export interface NotificationStreams {
  identify?: (req: IncomingMessage) => string | undefined;
  /** Sends an event to every stream of the person; answers how many got it. */
  publish(userId: string, eventType: string, payload: Record<string, unknown>): number;
}

function frame(event: string, data: unknown): string {
  return `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;
}

function envelope(eventType: string, payload: Record<string, unknown>) {
  return { v: 1, type: 'event', event_type: eventType, payload };
}

export function registerNotificationRoutes({ state, router }: ServiceContext): NotificationStreams {
  const tickets = new TicketBook<{ expiresAt: number; userId?: string }>();
  const streams = new Set<Stream>();
  let nextId = 1;
  let connectionsTotal = 0;
  let sendReady = true;

  const end = (stream: Stream) => {
    clearInterval(stream.heartbeat);
    streams.delete(stream);
    stream.res.end();
  };

  state.onReset(() => {
    tickets.clear();
    for (const stream of Array.from(streams)) end(stream);
    connectionsTotal = 0;
    sendReady = true;
  });

  const notifications: NotificationStreams = {
    publish: (userId, eventType, payload) => {
      let delivered = 0;
      for (const stream of streams) {
        if (stream.userId !== userId) continue;
        stream.res.write(frame(eventType, envelope(eventType, payload)));
        delivered += 1;
      }
      return delivered;
    },
  };

  router.post('/api/v1/notifications/sse/ticket', ({ req, res }) => {
    sendJson(res, 200, { ticket: tickets.issue({ expiresAt: Date.now() + TICKET_TTL_MS, userId: notifications.identify?.(req) }) });
  });

  router.get('/api/v1/notifications/stream', ({ req, res, url }) => {
    const ticket = tickets.take(url.searchParams.get('ticket'));
    if (!ticket) {
      sendError(res, 401, { error: 'A valid stream ticket is required', code: 'authentication_required' });
      return;
    }
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      Connection: 'keep-alive',
      'X-Accel-Buffering': 'no',
    });
    const stream: Stream = {
      id: nextId++,
      res,
      heartbeat: setInterval(() => res.write(frame('system:heartbeat', envelope('system:heartbeat', {}))), HEARTBEAT_MS),
      userId: ticket.userId,
    };
    streams.add(stream);
    connectionsTotal += 1;
    req.on('close', () => {
      clearInterval(stream.heartbeat);
      streams.delete(stream);
    });
    res.write(frame('system:connected', envelope('system:connected', { connection_id: String(stream.id) })));
    if (sendReady) res.write(frame('system:ready', envelope('system:ready', {})));
  });

  // ---- control

  router.get('/__local/notifications', ({ res }) =>
    sendJson(res, 200, { streams: streams.size, connections_total: connectionsTotal, tickets_issued: tickets.issued }),
  );

  router.post('/__local/notifications/event', async ({ req, res }) => {
    const input = (await readJson<{ event_type?: unknown; payload?: unknown; legacy?: unknown; flat?: unknown }>(req)) ?? {};
    if (typeof input.event_type !== 'string' || !(input.event_type in LEGACY_NAMES)) throw new BadRequest('event_type must be a known event type');
    const payload = input.payload && typeof input.payload === 'object' ? (input.payload as Record<string, unknown>) : {};
    const name = input.legacy === true ? LEGACY_NAMES[input.event_type] : input.event_type;
    const data = input.flat === true ? payload : envelope(input.event_type, payload);
    for (const stream of streams) stream.res.write(frame(name, data));
    sendJson(res, 200, { delivered_to: streams.size });
  });

  // Whether a new stream gets "system:ready" right after "system:connected".
  router.post('/__local/notifications/ready', async ({ req, res }) => {
    const input = (await readJson<{ send?: unknown }>(req)) ?? {};
    if (typeof input.send !== 'boolean') throw new BadRequest('send must be a boolean');
    sendReady = input.send;
    sendJson(res, 200, { send_ready: sendReady });
  });

  router.post('/__local/notifications/drop', ({ res }) => {
    const dropped = streams.size;
    for (const stream of Array.from(streams)) end(stream);
    sendJson(res, 200, { dropped });
  });
  return notifications;
}
