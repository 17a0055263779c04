import WebSocket from 'ws';

import { localServiceFixture } from '../testing/service';

import { upsample16To24 } from './audio';

const local = localServiceFixture();
const alex = local.client;

async function ticket(): Promise<string> {
  const reply = await fetch(`${local.url}/api/v1/workspaces/ws-demo/realtime/ticket`, { headers: { Authorization: `Bearer ${local.token}` } });
  return ((await reply.json()) as { ticket: string }).ticket;
}

interface Call {
  ws: WebSocket;
  events: Record<string, unknown>[];
  next(event: string): Promise<Record<string, unknown>>;
  send(message: Record<string, unknown>): void;
  closed: Promise<number>;
}

function call(roomId: string, t: string, mode = 'audio'): Promise<Call> {
  const ws = new WebSocket(`${local.url.replace('http', 'ws')}/ws/v1/live/${roomId}?ticket=${encodeURIComponent(t)}&mode=${mode}`);
  const events: Record<string, unknown>[] = [];
  const waiters: { event: string; seen: number; resolve: (e: Record<string, unknown>) => void }[] = [];
  ws.on('message', (raw) => {
    const message = JSON.parse(raw.toString());
    events.push(message);
    for (const waiter of [...waiters]) {
      if (message.event === waiter.event) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(message);
      }
    }
  });
  const closed = new Promise<number>((resolve) => ws.on('close', (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    ws.on('error', reject);
    ws.on('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)));
    ws.on('open', () =>
      resolve({
        ws,
        events,
        closed,
        send: (message) => ws.send(JSON.stringify(message)),
        next: (event) => {
          const seen = events.find((e) => e.event === event);
          return seen ? Promise.resolve(seen) : new Promise((r) => waiters.push({ event, seen: 0, resolve: r }));
        },
      }),
    );
  });
}

const pcm = (samples: number[]) => Buffer.from(Int16Array.from(samples).buffer).toString('base64');
const samplesOf = (data: string) => {
  const bytes = Buffer.from(data, 'base64');
  return Array.from({ length: bytes.length / 2 }, (_, i) => bytes.readInt16LE(i * 2));
};

describe('the prepared live room', () => {
  test('GET finds none, PUT prepares one and keeps it until it is renamed, then prepares the next', async () => {
    expect((await alex.get('/channels/landing-live')).status).toBe(404);
    const first = (await alex.put('/channels/landing-live')).body;
    expect(first).toMatchObject({ channel_id: first.id, type: 'LANDING_LIVE', is_live: true });
    expect((await alex.get('/channels/landing-live')).body.id).toBe(first.id);
    expect((await alex.put('/channels/landing-live')).body.id).toBe(first.id);
    expect((await alex.put(`/channels/${first.id}/meta`, { name: 'Live Call Dec 27, 4:05 PM' })).status).toBeLessThan(300);
    const next = (await alex.put('/channels/landing-live')).body;
    expect(next.id).not.toBe(first.id);
    expect((await alex.get(`/channels/${first.id}/meta`)).body.meta).toMatchObject({ type: 'LIVE', name: 'Live Call Dec 27, 4:05 PM' });
    const listed = (await alex.get('/channels/list?scope=all&limit=100')).body.rooms.map((r: { id: string }) => r.id);
    expect(listed).not.toContain(first.id);
  });
});

describe('the live socket', () => {
  test('greets, echoes audio at 24 kHz, completes a turn, answers pings and logs what it received', async () => {
    const room = (await alex.put('/channels/landing-live')).body.id;
    const c = await call(room, await ticket(), 'video');
    expect(await c.next('connected')).toEqual({ event: 'connected', mode: 'video' });
    c.send({ type: 'audio_chunk', data: pcm([0, 300, 600, 900]) });
    const echo = await c.next('audio_chunk');
    expect(samplesOf(echo.data as string)).toEqual([0, 200, 400, 600, 800, 900]);
    c.send({ type: 'end_of_turn' });
    await c.next('turn_complete');
    c.send({ type: 'ping' });
    await c.next('pong');
    const log = (await (await fetch(`${local.url}/__local/live`)).json()) as { received: { type: string; mode: string }[] };
    expect(log.received.map((r) => [r.type, r.mode])).toEqual([
      ['audio_chunk', 'video'],
      ['end_of_turn', 'video'],
      ['ping', 'video'],
    ]);
    c.ws.close();
  });

  test.each([
    ['no ticket', async () => 'bogus', 'HTTP 401'],
    ['a ticket used twice', async () => {
      const t = await ticket();
      const first = await call('general', t).catch(() => undefined);
      first?.ws.close();
      return t;
    }, 'HTTP 401'],
  ])('%s is refused', async (_name, makeTicket, error) => {
    const room = (await alex.put('/channels/landing-live')).body.id;
    await expect(call(room, await makeTicket())).rejects.toThrow(error);
  });

  test('an unknown room is refused; the drop control closes sockets unexpectedly; refuse keeps them out', async () => {
    await expect(call('no-such-room', await ticket())).rejects.toThrow('HTTP 404');
    const room = (await alex.put('/channels/landing-live')).body.id;
    const c = await call(room, await ticket());
    await c.next('connected');
    await fetch(`${local.url}/__local/live/drop`, { method: 'POST' });
    expect(await c.closed).toBe(4000);
    await fetch(`${local.url}/__local/live/refuse`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"refuse":true}' });
    await expect(call(room, await ticket())).rejects.toThrow('HTTP 503');
  });

  test('upsampling keeps an odd tail and an empty chunk', () => {
    expect(upsample16To24('')).toBe('');
    expect(samplesOf(upsample16To24(pcm([100, 100])))).toEqual([100, 100, 100]);
  });
});
