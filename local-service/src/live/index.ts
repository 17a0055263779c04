import type { IncomingMessage } from 'node:http';

import { WebSocketServer, type RawData, type WebSocket } from 'ws';

import { personHandler, type ChatContext } from '../chat/guard';
import { CORVESSA_ID, type Room } from '../chat/model';
import type { ChatStore } from '../chat/store';
import { roomMeta } from '../chat/wire';
import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';

import { upsample16To24 } from './audio';

// Live calls: the socket at /ws/v1/live/{room}?ticket&mode that answers a call by echoing the caller's audio at
// 24 kHz, the prepared ("landing") live room of each person, and loopback controls that read what the sockets
// received and close them as a dropped connection would.

export const LIVE_PATH = '/ws/v1/live/';
export const LANDING_LIVE_NAME = 'Untitled Live Call';
const MODES = new Set(['audio', 'video', 'screen']);
const BASE = '/api/v1/channels';

interface LiveSocket {
  id: number;
  ws: WebSocket;
  roomId: string;
  userId: string | null;
  mode: string;
  // audio bytes received since the last end of turn
  turnBytes: number;
}

export interface ReceivedMessage {
  socket_id: number;
  room_id: string;
  mode: string;
  type: string;
  // the Base64 length of audio and video payloads
  size?: number;
  at: number;
}

export function registerLiveRoutes(context: ServiceContext, chat: ChatContext): void {
  const { state, router, upgrades, gateway } = context;
  const sockets = new Set<LiveSocket>();
  let received: ReceivedMessage[] = [];
  let nextId = 1;
  let connectionsTotal = 0;
  let refuse = false;

  state.onReset(() => {
    for (const socket of sockets) socket.ws.terminate();
    sockets.clear();
    received = [];
    connectionsTotal = 0;
    refuse = false;
  });

  const wss = new WebSocketServer({ noServer: true });
  const send = (socket: LiveSocket, message: Record<string, unknown>) => {
    if (socket.ws.readyState === socket.ws.OPEN) socket.ws.send(JSON.stringify(message));
  };

  const onMessage = (socket: LiveSocket, raw: RawData) => {
    let message: { type?: unknown; data?: unknown; text?: unknown };
    try {
      message = JSON.parse(raw.toString());
    } catch {
      send(socket, { event: 'error', message: 'Messages must be JSON' });
      return;
    }
    const type = typeof message.type === 'string' ? message.type : 'unknown';
    const data = typeof message.data === 'string' ? message.data : undefined;
    received.push({ socket_id: socket.id, room_id: socket.roomId, mode: socket.mode, type, ...(data !== undefined ? { size: data.length } : {}), at: Date.now() });
    switch (type) {
      case 'audio_chunk':
        if (!data) return;
        socket.turnBytes += Buffer.byteLength(data, 'base64');
        send(socket, { event: 'audio_chunk', data: upsample16To24(data) });
        return;
      case 'end_of_turn': {
        const seconds = socket.turnBytes / 2 / 16000;
        socket.turnBytes = 0;
        send(socket, { event: 'user_transcript', text: `(${seconds.toFixed(1)} s of speech)` });
        send(socket, { event: 'ai_transcript', text: 'I heard you.' });
        send(socket, { event: 'turn_complete' });
        return;
      }
      case 'text':
        send(socket, { event: 'text', text: typeof message.text === 'string' ? message.text : '' });
        return;
      case 'ping':
        send(socket, { event: 'pong' });
        return;
      case 'end':
        socket.ws.close(1000, 'Call ended');
        return;
      case 'video_frame':
        return;
      default:
        send(socket, { event: 'error', message: `Unknown message type: ${type}` });
    }
  };

  const refuseUpgrade = (duplex: import('node:stream').Duplex, status: string) =>
    duplex.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);

  upgrades.set(LIVE_PATH, (req: IncomingMessage, duplex, head) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (refuse) return refuseUpgrade(duplex, '503 Service Unavailable');
    let roomId: string;
    try {
      roomId = decodeURIComponent(url.pathname.slice(LIVE_PATH.length));
    } catch {
      return refuseUpgrade(duplex, '400 Bad Request');
    }
    const ticket = gateway.takeTicket(url.searchParams.get('ticket'));
    if (!ticket) return refuseUpgrade(duplex, '401 Unauthorized');
    const store = chat.store();
    const room = store.rooms.get(roomId);
    if (!room) return refuseUpgrade(duplex, '404 Not Found');
    if (ticket.userId && !store.isMember(room, ticket.userId)) return refuseUpgrade(duplex, '403 Forbidden');
    const mode = url.searchParams.get('mode') ?? 'audio';
    if (!MODES.has(mode)) return refuseUpgrade(duplex, '400 Bad Request');
    wss.handleUpgrade(req, duplex, head, (ws) => {
      const socket: LiveSocket = { id: nextId++, ws, roomId, userId: ticket.userId, mode, turnBytes: 0 };
      sockets.add(socket);
      connectionsTotal += 1;
      ws.on('message', (raw) => onMessage(socket, raw));
      ws.on('close', () => sockets.delete(socket));
      ws.on('error', () => sockets.delete(socket));
      send(socket, { event: 'connected', mode });
    });
  });

  // ---- the prepared live room

  // A prepared room the person has renamed has become a call; the next one is made on request.
  const preparedRoom = (store: ChatStore, userId: string): Room | undefined => {
    let prepared: Room | undefined;
    for (const room of store.rooms.values()) {
      if (room.live !== 'landing' || room.createdBy !== userId) continue;
      if (room.name !== LANDING_LIVE_NAME || room.all.length > 0) room.live = 'call';
      else prepared ??= room;
    }
    return prepared;
  };

  router.get(
    `${BASE}/landing-live`,
    personHandler(chat, (ctx, userId, store) => {
      const room = preparedRoom(store, userId);
      if (!room) {
        sendError(ctx.res, 404, { error: 'No live room is prepared', code: 'not_found' });
        return;
      }
      sendJson(ctx.res, 200, { channel_id: room.id, ...roomMeta(store, room, userId) });
    }),
  );

  router.put(
    `${BASE}/landing-live`,
    personHandler(chat, (ctx, userId, store) => {
      let room = preparedRoom(store, userId);
      if (!room) {
        room = store.addRoom({
          kind: 'THREAD',
          name: LANDING_LIVE_NAME,
          createdBy: userId,
          members: [
            [userId, 'OWNER'],
            [CORVESSA_ID, 'MEMBER'],
          ],
        });
        room.live = 'landing';
      }
      sendJson(ctx.res, 200, { channel_id: room.id, ...roomMeta(store, room, userId) });
    }),
  );

  // ---- control

  const describe = () => ({
    sockets: Array.from(sockets, (s) => ({ id: s.id, room_id: s.roomId, user_id: s.userId, mode: s.mode })),
    connections_total: connectionsTotal,
    refuse,
    received,
  });

  router.get('/__local/live', ({ res }) => sendJson(res, 200, describe()));

  router.delete('/__local/live/received', ({ res }) => {
    received = [];
    sendJson(res, 200, describe());
  });

  // Closes every live socket from the service's side, as a dropped connection.
  router.post('/__local/live/drop', ({ res }) => {
    const dropped = sockets.size;
    for (const socket of [...sockets]) {
      socket.ws.close(4000, 'Dropped by the local service');
      sockets.delete(socket);
    }
    sendJson(res, 200, { dropped });
  });

  // While set, new live sockets are refused, so a dropped call runs out of reconnects.
  router.post('/__local/live/refuse', async ({ req, res }) => {
    const input = (await readJson<{ refuse?: unknown }>(req)) ?? {};
    if (typeof input.refuse !== 'boolean') throw new BadRequest('refuse must be a boolean');
    refuse = input.refuse;
    sendJson(res, 200, describe());
  });
}
