import { randomBytes } from 'node:crypto';
import type { IncomingMessage } from 'node:http';

import { WebSocketServer, type RawData, type WebSocket } from 'ws';

import type { GatewayPeer } from '../gateway';
import { BadRequest, readJson, sendJson } from '../http';
import type { ServiceContext } from '../server';

// The realtime gateway: tickets, the socket at /ws/v1/gateway/, subscriptions and recorded commands, and control
// routes that push events, announce draining, stop answering pings and drop sockets.

export const GATEWAY_PATH = '/ws/v1/gateway/';
export const TICKET_TTL_MS = 60000;
export const DEMO_WORKSPACE_ID = 'ws-demo';
const DEMO_ROOMS = ['general', 'random', 'agents'];

interface Ticket {
  workspaceId: string;
  userId: string | null;
  expiresAt: number;
}

interface GatewaySocket {
  id: number;
  ws: WebSocket;
  workspaceId: string;
  userId: string | null;
  subscriptions: Set<string>;
  openedAt: number;
  peer: GatewayPeer;
}

export interface RecordedCommand {
  socket_id: number;
  workspace_id: string;
  name: string;
  stream_key: string;
  args: unknown;
  at: number;
}

// Tickets are URL-safe random text, usable once, for one minute.
export function newTicket(): string {
  return randomBytes(24).toString('base64url');
}

export class TicketBook<T extends { expiresAt: number }> {
  private tickets = new Map<string, T>();
  issued = 0;

  issue(record: T): string {
    const ticket = newTicket();
    this.tickets.set(ticket, record);
    this.issued += 1;
    return ticket;
  }

  take(ticket: string | null, now = Date.now()): T | undefined {
    if (!ticket) return undefined;
    const record = this.tickets.get(ticket);
    this.tickets.delete(ticket);
    for (const [key, value] of this.tickets) if (value.expiresAt <= now) this.tickets.delete(key);
    return record && record.expiresAt > now ? record : undefined;
  }

  clear(): void {
    this.tickets.clear();
    this.issued = 0;
  }
}

function envelope(type: string, payload: unknown): string {
  return JSON.stringify({ v: 1, type, payload });
}

const STREAM_KEY = /^([a-z-]+):([^:]+)::([a-z_]+)$/;
const STREAM_KINDS = new Set(['channel', 'agent-session', 'share']);

export function registerRealtimeRoutes(context: ServiceContext): void {
  const { state, router, upgrades, origin, gateway } = context;
  const tickets = new TicketBook<Ticket>();
  const sockets = new Set<GatewaySocket>();
  let rooms = new Set<string>();
  let commands: RecordedCommand[] = [];
  let drops: { socket_id: number; at: number }[] = [];
  let answerPings = true;
  let nextId = 1;
  let connectionsTotal = 0;

  state.onReset(() => {
    tickets.clear();
    for (const socket of sockets) socket.ws.terminate();
    sockets.clear();
    rooms = new Set(DEMO_ROOMS);
    commands = [];
    drops = [];
    answerPings = true;
    connectionsTotal = 0;
  });

  const wss = new WebSocketServer({ noServer: true });
  gateway.takeTicket = (ticket) => tickets.take(ticket);

  // The closing handshake lets messages the client sent before it saw the close still arrive and be recorded.
  const dropSocket = (socket: GatewaySocket) => {
    drops.push({ socket_id: socket.id, at: Date.now() });
    socket.ws.close(4000, 'Dropped by the local service');
    sockets.delete(socket);
  };

  const sendTo = (socket: GatewaySocket, type: string, payload: unknown) => {
    if (socket.ws.readyState === socket.ws.OPEN) socket.ws.send(envelope(type, payload));
  };
  const sendErrorTo = (socket: GatewaySocket, code: string, message: string, details: Record<string, unknown> = {}) =>
    sendTo(socket, 'error', { code, message, details });

  gateway.publish = (streamKey, data, to) => {
    let delivered = 0;
    for (const socket of sockets) {
      if (!socket.subscriptions.has(streamKey) || (to && !to(socket.peer))) continue;
      sendTo(socket, 'event', { stream_key: streamKey, data });
      delivered += 1;
    }
    return delivered;
  };

  // Which streams a socket may subscribe to: the demo rooms are open, other streams ask their area's handler.
  const refusal = (socket: GatewaySocket, key: unknown): { code: string; message: string } | undefined => {
    if (typeof key !== 'string') return { code: 'bad_request', message: 'stream_key is required' };
    const match = STREAM_KEY.exec(key);
    if (!match) return { code: 'bad_request', message: `Invalid stream key: ${key}` };
    if (!STREAM_KINDS.has(match[1])) return { code: 'unknown_stream_type', message: `Unknown stream type: ${match[1]}` };
    if (match[1] === 'channel' && rooms.has(match[2])) return undefined;
    const handler = gateway.handlerOf(match[1], match[3]);
    if (handler) return handler.subscribe(socket.peer, match[2], key);
    if (match[1] === 'channel') return { code: 'forbidden', message: 'Cannot subscribe: You have no access to this channel' };
    return undefined;
  };

  // Commands on a demo room are only recorded; a stream with a handler runs them.
  const runCommand = (socket: GatewaySocket, name: string, key: string, args: unknown) => {
    const match = STREAM_KEY.exec(key);
    if (!match || (match[1] === 'channel' && rooms.has(match[2]))) return;
    const handler = gateway.handlerOf(match[1], match[3]);
    if (!handler) return;
    const argObject = args && typeof args === 'object' && !Array.isArray(args) ? (args as Record<string, unknown>) : {};
    handler.command(socket.peer, match[2], key, name, argObject);
  };

  const onMessage = (socket: GatewaySocket, raw: RawData) => {
    let message: { v?: unknown; type?: unknown; payload?: Record<string, unknown> };
    try {
      message = JSON.parse(raw.toString());
    } catch {
      sendErrorTo(socket, 'invalid_message', 'Messages must be JSON');
      return;
    }
    if (message.v !== 1) {
      sendErrorTo(socket, 'unsupported_version', `Unsupported protocol version: ${String(message.v)}`);
      return;
    }
    const payload = message.payload && typeof message.payload === 'object' ? message.payload : {};
    const key = payload.stream_key;
    switch (message.type) {
      case 'ping':
        if (answerPings) sendTo(socket, 'pong', {});
        return;
      case 'subscribe': {
        const refused = refusal(socket, key);
        if (refused) sendErrorTo(socket, refused.code, refused.message, { stream_key: key });
        else socket.subscriptions.add(key as string);
        return;
      }
      case 'unsubscribe':
        if (typeof key === 'string') socket.subscriptions.delete(key);
        return;
      case 'command':
        if (typeof payload.name !== 'string' || typeof key !== 'string') {
          sendErrorTo(socket, 'invalid_command', 'A command needs a name and a stream_key', { stream_key: key });
          return;
        }
        commands.push({
          socket_id: socket.id,
          workspace_id: socket.workspaceId,
          name: payload.name,
          stream_key: key,
          args: payload.args ?? {},
          at: Date.now(),
        });
        runCommand(socket, payload.name, key, payload.args);
        return;
      default:
        sendErrorTo(socket, 'invalid_message', `Unknown message type: ${String(message.type)}`);
    }
  };

  upgrades.set(GATEWAY_PATH, (req: IncomingMessage, duplex, head) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const ticket = tickets.take(url.searchParams.get('ticket'));
    if (!ticket) {
      duplex.end('HTTP/1.1 401 Unauthorized\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    wss.handleUpgrade(req, duplex, head, (ws) => {
      const id = nextId++;
      const socket: GatewaySocket = {
        id,
        ws,
        workspaceId: ticket.workspaceId,
        userId: ticket.userId,
        subscriptions: new Set(),
        openedAt: Date.now(),
        peer: {
          id,
          workspaceId: ticket.workspaceId,
          userId: ticket.userId,
          send: (type, payload) => sendTo(socket, type, payload),
          sendError: (code, message, details) => sendErrorTo(socket, code, message, details),
          drop: () => dropSocket(socket),
        },
      };
      sockets.add(socket);
      connectionsTotal += 1;
      ws.on('message', (raw) => onMessage(socket, raw));
      ws.on('close', () => sockets.delete(socket));
      ws.on('error', () => sockets.delete(socket));
    });
  });

  // A ticket asked for with a session belongs to its person; the room streams let only members in.
  router.get('/api/v1/workspaces/:workspaceId/realtime/ticket', ({ req, res, params }) => {
    const userId = gateway.identify(req) ?? null;
    const ticket = tickets.issue({ workspaceId: params.workspaceId, userId, expiresAt: Date.now() + TICKET_TTL_MS });
    sendJson(res, 200, { ticket });
  });

  // ---- control

  const describe = () => ({
    sockets: Array.from(sockets, (s) => ({ id: s.id, workspace_id: s.workspaceId, user_id: s.userId, subscriptions: Array.from(s.subscriptions) })),
    connections_total: connectionsTotal,
    tickets_issued: tickets.issued,
    commands,
    drops,
    answer_pings: answerPings,
  });

  router.get('/__local/realtime', ({ res }) => sendJson(res, 200, describe()));

  // An empty page of this origin for browser tests, which supply its script themselves: a page the test tool
  // fulfils itself counts as a public document, and the browser then refuses its sockets to loopback.
  router.get('/__local/realtime/page', ({ res }) => {
    const env = JSON.stringify({ EXPO_PUBLIC_API_URL: origin() }).replace(/</g, '\\u003c');
    const html =
      '<!doctype html><html><head><meta charset="utf-8">' +
      `<script>window.__RUNTIME_ENV__=${env};</script></head>` +
      '<body><div id="root"></div><script src="/__e2e/realtime.js"></script></body></html>';
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(html);
  });

  router.delete('/__local/realtime/commands', ({ res }) => {
    commands = [];
    sendJson(res, 200, describe());
  });

  router.post('/__local/realtime/rooms', async ({ req, res }) => {
    const input = (await readJson<{ room_ids?: unknown }>(req)) ?? {};
    if (!Array.isArray(input.room_ids) || !input.room_ids.every((id) => typeof id === 'string')) {
      throw new BadRequest('room_ids must be a list of strings');
    }
    for (const id of input.room_ids as string[]) rooms.add(id);
    sendJson(res, 200, { rooms: Array.from(rooms) });
  });

  // Pushes an event to every socket subscribed to the stream; `count` repeats it with data.seq 0..count-1.
  router.post('/__local/realtime/event', async ({ req, res }) => {
    const input = (await readJson<{ stream_key?: unknown; data?: unknown; count?: unknown }>(req)) ?? {};
    if (typeof input.stream_key !== 'string') throw new BadRequest('stream_key is required');
    const count = input.count === undefined ? 1 : Number(input.count);
    if (!Number.isInteger(count) || count < 1 || count > 100000) throw new BadRequest('count must be 1 to 100000');
    const targets = Array.from(sockets).filter((s) => s.subscriptions.has(input.stream_key as string));
    const data = input.data && typeof input.data === 'object' ? input.data : {};
    for (let seq = 0; seq < count; seq += 1) {
      const payload = { stream_key: input.stream_key, data: count === 1 ? data : { ...data, seq } };
      for (const socket of targets) sendTo(socket, 'event', payload);
    }
    sendJson(res, 200, { delivered_to: targets.length, events: count });
  });

  router.post('/__local/realtime/error', async ({ req, res }) => {
    const input = (await readJson<{ code?: unknown; message?: unknown; details?: unknown }>(req)) ?? {};
    if (typeof input.code !== 'string') throw new BadRequest('code is required');
    const details = input.details && typeof input.details === 'object' ? (input.details as Record<string, unknown>) : {};
    for (const socket of sockets) sendErrorTo(socket, input.code, String(input.message ?? ''), details);
    sendJson(res, 200, { delivered_to: sockets.size });
  });

  router.post('/__local/realtime/draining', async ({ req, res }) => {
    const input = (await readJson<{ grace_ms?: unknown }>(req)) ?? {};
    const grace = input.grace_ms === undefined ? 2000 : Number(input.grace_ms);
    if (!Number.isFinite(grace) || grace < 0) throw new BadRequest('grace_ms must be a non-negative number');
    for (const socket of sockets) sendTo(socket, 'draining', { grace_ms: grace });
    sendJson(res, 200, { delivered_to: sockets.size });
  });

  router.post('/__local/realtime/pings', async ({ req, res }) => {
    const input = (await readJson<{ answer?: unknown }>(req)) ?? {};
    if (typeof input.answer !== 'boolean') throw new BadRequest('answer must be a boolean');
    answerPings = input.answer;
    sendJson(res, 200, describe());
  });

  // Closes every gateway socket from the service's side.
  router.post('/__local/realtime/drop', ({ res }) => {
    const dropped = sockets.size;
    for (const socket of [...sockets]) dropSocket(socket);
    sendJson(res, 200, { dropped });
  });
}
