import { FetchError } from '@/lib/api';

import { RealtimeConnection, SEND_REQUEST_EXPIRED_MESSAGE, type RealtimeDeps } from './connection';
import { getWebSocketUrl } from './socket';
import { calculateReconnectDelay, calculateSwapDelay } from './timing';

// A WebSocket stand-in the test drives by hand: open(), receive(), serverClose().
class FakeSocket {
  static instances: FakeSocket[] = [];
  readyState = 0;
  sent: { v: number; type: string; payload: Record<string, unknown> }[] = [];
  closeCalls: { code?: number; reason?: string }[] = [];
  onopen: ((e: unknown) => void) | null = null;
  onmessage: ((e: { data: string }) => void) | null = null;
  onclose: ((e: unknown) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;

  constructor(public url: string) {
    FakeSocket.instances.push(this);
  }

  send(text: string) {
    if (this.readyState !== 1) throw new Error('InvalidStateError');
    this.sent.push(JSON.parse(text));
  }

  close(code?: number, reason?: string) {
    this.closeCalls.push({ code, reason });
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onclose?.({ code: code ?? 1005 });
  }

  open() {
    this.readyState = 1;
    this.onopen?.({});
  }

  receive(type: string, payload: Record<string, unknown> = {}) {
    this.onmessage?.({ data: JSON.stringify({ v: 1, type, payload }) });
  }

  serverClose() {
    this.readyState = 3;
    this.onclose?.({ code: 1006 });
  }

  ofType(type: string) {
    return this.sent.filter((m) => m.type === type);
  }
}

const last = () => FakeSocket.instances[FakeSocket.instances.length - 1];
const flush = () => jest.advanceTimersByTimeAsync(0);
// Fake timers run a zero delay one millisecond later, as Node does.
const tick = () => jest.advanceTimersByTimeAsync(1);

function setup(overrides: Partial<RealtimeDeps> = {}, options = {}) {
  let n = 0;
  const getTicket = jest.fn((_workspaceId: string) => Promise.resolve({ ticket: `ticket-${++n}` }));
  const conn = new RealtimeConnection(options, {
    createSocket: (url) => new FakeSocket(url) as unknown as WebSocket,
    getTicket,
    now: () => Date.now(),
    monotonicNow: () => Date.now(),
    random: () => 0,
    ...overrides,
  });
  conn.setWorkspace('ws-1');
  return { conn, getTicket };
}

async function connected(overrides: Partial<RealtimeDeps> = {}, options = {}) {
  const made = setup(overrides, options);
  made.conn.connect();
  await flush();
  last().open();
  return { ...made, socket: last() };
}

beforeEach(() => {
  jest.useFakeTimers({ now: 1_000_000 });
  FakeSocket.instances = [];
  jest.spyOn(console, 'warn').mockImplementation(() => {});
  jest.spyOn(console, 'error').mockImplementation(() => {});
  jest.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  jest.useRealTimers();
  jest.restoreAllMocks();
});

describe('delays', () => {
  test.each([
    [0, 0.5, 500],
    [1, 0, 1000],
    [2, 0, 2000],
    [3, 0.25, 4250],
    [7, 0, 60000],
    [12, 0.999, 60999],
  ])('reconnect attempt %d with random %d waits %d ms', (attempt, r, expected) => {
    expect(calculateReconnectDelay(attempt, 1000, 60000, () => r)).toBeCloseTo(expected);
  });

  test.each([
    [2000, 0.999, 499.5],
    [8000, 0.5, 500],
    [-5, 0.9, 0],
    [undefined, 0.9, 0],
    [Number.NaN, 0.9, 0],
  ])('swap delay for grace %p with random %d is %d ms', (grace, r, expected) => {
    expect(calculateSwapDelay(grace, () => r)).toBeCloseTo(expected);
  });
});

describe('gateway URL', () => {
  test.each([
    ['https://api.example.test', 'abc', 'wss://api.example.test/ws/v1/gateway/?ticket=abc'],
    ['http://127.0.0.1:3000', 'abc', 'ws://127.0.0.1:3000/ws/v1/gateway/?ticket=abc'],
    // A ticket cannot add query parameters or break out of its own.
    ['https://api.example.test', 'a b&admin=1#x', 'wss://api.example.test/ws/v1/gateway/?ticket=a%20b%26admin%3D1%23x'],
  ])('%s with ticket %p', (apiUrl, ticket, url) => {
    expect(getWebSocketUrl(ticket, apiUrl)).toBe(url);
  });
});

describe('connect and reconnect', () => {
  test('connects with a ticket for the workspace, reports connected, and sends nothing but subscriptions', async () => {
    const { conn, getTicket } = setup();
    conn.connect();
    expect(conn.getSnapshot().connectionStatus).toBe('fetching_ticket');
    await flush();
    expect(getTicket).toHaveBeenCalledWith('ws-1');
    expect(conn.getSnapshot().connectionStatus).toBe('connecting');
    expect(last().url).toBe('ws://127.0.0.1:3000/ws/v1/gateway/?ticket=ticket-1');
    last().open();
    expect(conn.getSnapshot()).toMatchObject({ connectionStatus: 'connected', isConnected: true });
    conn.connect();
    expect(getTicket).toHaveBeenCalledTimes(1);
  });

  test.each([
    // A 4-second connection continues the back-off (third attempt: 2 s); a 6-second one restarts it.
    [4000, 2000],
    [6000, 0],
  ])('a connection that lasted %d ms is followed by a %d ms delay', async (lasted, delay) => {
    const { conn, getTicket } = setup();
    conn.connect();
    await flush();
    last().serverClose(); // attempt 0: no delay
    await tick();
    last().serverClose(); // attempt 1: 1 s
    await jest.advanceTimersByTimeAsync(1000);
    expect(getTicket).toHaveBeenCalledTimes(3);
    last().open();
    await jest.advanceTimersByTimeAsync(lasted);
    last().serverClose();
    expect(conn.getSnapshot().connectionStatus).toBe('reconnecting');
    if (delay > 0) {
      await jest.advanceTimersByTimeAsync(delay - 1);
      expect(getTicket).toHaveBeenCalledTimes(3);
    }
    await jest.advanceTimersByTimeAsync(1);
    expect(getTicket).toHaveBeenCalledTimes(4);
  });

  test('a ticket refused with 403 leaves "disconnected" and refused, with nothing scheduled; becoming visible tries again', async () => {
    const getTicket = jest.fn(() => Promise.reject(new FetchError('Forbidden', { statusCode: 403 })));
    const { conn } = setup({ getTicket });
    conn.connect();
    await flush();
    expect(conn.getSnapshot()).toMatchObject({ connectionStatus: 'disconnected', isRefused: true });
    expect(jest.getTimerCount()).toBe(0);
    conn.onPageVisible();
    await flush();
    expect(getTicket).toHaveBeenCalledTimes(2);
  });

  test('any other ticket failure reports an error and schedules a reconnect', async () => {
    const getTicket = jest
      .fn()
      .mockRejectedValueOnce(new FetchError('Bad gateway', { statusCode: 502 }))
      .mockResolvedValue({ ticket: 't' });
    const { conn } = setup({ getTicket, random: () => 0.5 });
    conn.connect();
    await flush();
    expect(conn.getSnapshot()).toMatchObject({ connectionStatus: 'reconnecting', isRefused: false });
    await jest.advanceTimersByTimeAsync(500);
    expect(getTicket).toHaveBeenCalledTimes(2);
  });

  test('a socket that never opens is closed "Connection opening timed out" after 30 s and a reconnect follows', async () => {
    const { conn, getTicket } = setup();
    conn.connect();
    await flush();
    const socket = last();
    await jest.advanceTimersByTimeAsync(29999);
    expect(socket.closeCalls).toEqual([]);
    await jest.advanceTimersByTimeAsync(1);
    expect(socket.closeCalls).toEqual([{ code: 1000, reason: 'Connection opening timed out' }]);
    expect(conn.getSnapshot().connectionStatus).toBe('reconnecting');
    await tick();
    expect(getTicket).toHaveBeenCalledTimes(2);
    // The abandoned socket opening late changes nothing.
    socket.readyState = 0;
    socket.open();
    expect(conn.getSnapshot().connectionStatus).toBe('connecting');
  });

  test('a late ticket after a disconnect is dropped', async () => {
    let resolve!: (t: { ticket: string }) => void;
    const { conn } = setup({ getTicket: () => new Promise((r) => (resolve = r)) });
    conn.connect();
    conn.disconnect();
    resolve({ ticket: 'late' });
    await flush();
    expect(FakeSocket.instances).toHaveLength(0);
    expect(conn.getSnapshot().connectionStatus).toBe('disconnected');
  });

  test('a workspace change closes the socket "Workspace changed" and never reconnects it', async () => {
    const { conn, socket } = await connected();
    conn.setWorkspace('ws-2');
    expect(socket.closeCalls).toEqual([{ code: 1000, reason: 'Workspace changed' }]);
    expect(conn.getSnapshot().connectionStatus).toBe('disconnected');
    expect(jest.getTimerCount()).toBe(0);
  });
});

describe('heartbeat and probe', () => {
  test('a ping without a pong within 10 s closes the socket without a code and reconnects', async () => {
    const { conn, socket, getTicket } = await connected();
    await jest.advanceTimersByTimeAsync(30000);
    expect(socket.ofType('ping')).toEqual([{ v: 1, type: 'ping', payload: {} }]);
    await jest.advanceTimersByTimeAsync(9999);
    expect(socket.closeCalls).toEqual([]);
    await jest.advanceTimersByTimeAsync(1);
    expect(socket.closeCalls).toEqual([{ code: undefined, reason: undefined }]);
    expect(conn.getSnapshot().connectionStatus).toBe('reconnecting');
    await tick();
    expect(getTicket).toHaveBeenCalledTimes(2);
  });

  test('two pings never overlap: a probe during an outstanding heartbeat sends none, and only the probe deadline remains', async () => {
    const { conn, socket } = await connected();
    await jest.advanceTimersByTimeAsync(30000);
    await jest.advanceTimersByTimeAsync(1500);
    expect(conn.probe()).toBe(true);
    expect(conn.getSnapshot().isProbing).toBe(true);
    expect(socket.ofType('ping')).toHaveLength(1);
    await jest.advanceTimersByTimeAsync(500);
    expect(conn.getSnapshot()).toMatchObject({ isProbing: false, isSlow: true });
    socket.receive('pong');
    expect(conn.getSnapshot()).toMatchObject({ isProbing: false, isSlow: false });
  });

  test('a probe over a closed socket with a reconnect pending connects at once and answers false', async () => {
    const { conn, socket, getTicket } = await connected({ random: () => 0.9 });
    socket.serverClose();
    expect(conn.probe()).toBe(false);
    await flush();
    expect(getTicket).toHaveBeenCalledTimes(2);
  });

  test('visible after more than 60 s of silence replaces the socket; after less, a quick health check is sent', async () => {
    const { conn, socket, getTicket } = await connected({}, { heartbeatInterval: 10 ** 9 });
    await jest.advanceTimersByTimeAsync(59000);
    conn.onPageVisible();
    expect(socket.ofType('ping')).toHaveLength(1);
    socket.receive('pong');
    await jest.advanceTimersByTimeAsync(60001);
    conn.onPageVisible();
    await flush();
    expect(getTicket).toHaveBeenCalledTimes(2);
    expect(last()).not.toBe(socket);
  });
});

describe('network changes', () => {
  test('back online with an open socket sends a quick health check; the same report twice does nothing', async () => {
    const { conn, socket } = await connected({}, { heartbeatInterval: 10 ** 9 });
    conn.onNetworkState({ isConnected: true, type: 'wifi' });
    expect(socket.ofType('ping')).toHaveLength(1);
    socket.receive('pong');
    conn.onNetworkState({ isConnected: true, type: 'wifi' });
    expect(socket.ofType('ping')).toHaveLength(1);
    conn.onNetworkState({ isConnected: true, type: 'cellular' });
    expect(socket.ofType('ping')).toHaveLength(2);
  });

  test('back online without a socket connects at once, unless the ticket was refused', async () => {
    const { conn, getTicket } = setup();
    conn.onNetworkState({ isConnected: false });
    conn.onNetworkState({ isConnected: true, type: 'wifi' });
    await flush();
    expect(getTicket).toHaveBeenCalledTimes(1);

    const refusingTicket = jest.fn(() => Promise.reject(new FetchError('no', { statusCode: 403 })));
    const refused = setup({ getTicket: refusingTicket });
    refused.conn.connect();
    await flush();
    refused.conn.onNetworkState({ isConnected: true, type: 'wifi' });
    await flush();
    expect(refusingTicket).toHaveBeenCalledTimes(1);
  });
});

describe('draining and swap', () => {
  test('a 2000 ms grace swaps within 500 ms; the old socket serves until the new one opens and closes "Connection swapped" later', async () => {
    const { conn, socket: old, getTicket } = await connected({ random: () => 0.999 }, { heartbeatInterval: 10 ** 9 });
    conn.subscribe('channel:r1::chat');
    const events: unknown[] = [];
    conn.addEventHandler((key, data) => events.push([key, data]));

    old.receive('draining', { grace_ms: 2000 });
    await jest.advanceTimersByTimeAsync(500);
    expect(getTicket).toHaveBeenCalledTimes(2);
    old.receive('draining', { grace_ms: 2000 });
    await jest.advanceTimersByTimeAsync(1000);
    expect(getTicket).toHaveBeenCalledTimes(2);

    const next = last();
    expect(next).not.toBe(old);
    old.receive('event', { stream_key: 'channel:r1::chat', data: { n: 1 } });
    expect(conn.sendCommand('typing_started', 'channel:r1::chat')).toBe('sent');
    expect(old.ofType('command')).toHaveLength(1);

    next.open();
    expect(conn.getSnapshot().connectionStatus).toBe('connected');
    expect(next.ofType('subscribe')).toEqual([{ v: 1, type: 'subscribe', payload: { stream_key: 'channel:r1::chat' } }]);
    old.receive('event', { stream_key: 'channel:r1::chat', data: { n: 2 } });
    old.receive('pong');
    expect(events).toEqual([
      ['channel:r1::chat', { n: 1 }],
      ['channel:r1::chat', { n: 2 }],
    ]);
    expect(conn.sendCommand('typing_stopped', 'channel:r1::chat')).toBe('sent');
    expect(next.ofType('command')).toHaveLength(1);

    await jest.advanceTimersByTimeAsync(119999);
    expect(old.closeCalls).toEqual([]);
    await jest.advanceTimersByTimeAsync(1);
    expect(old.closeCalls).toEqual([{ code: 1000, reason: 'Connection swapped' }]);
    expect(next.closeCalls).toEqual([]);
  });

  test('a replacement that closes before opening drops the swap; a later "draining" starts another', async () => {
    const { socket: old, getTicket } = await connected();
    old.receive('draining', { grace_ms: 0 });
    await tick();
    expect(getTicket).toHaveBeenCalledTimes(2);
    last().serverClose();
    old.receive('draining', { grace_ms: 0 });
    await tick();
    expect(getTicket).toHaveBeenCalledTimes(3);
    expect(FakeSocket.instances).toHaveLength(3);
  });
});

describe('subscriptions', () => {
  test('reference counts with the 10-second delayed unsubscribe', async () => {
    const { conn, socket } = await connected({}, { heartbeatInterval: 10 ** 9 });
    const key = 'channel:r1::chat';
    expect(conn.subscribe(key)).toBe(true);
    expect(conn.subscribe(key)).toBe(false);
    expect(socket.ofType('subscribe')).toHaveLength(1);

    conn.unsubscribe(key);
    await jest.advanceTimersByTimeAsync(20000);
    expect(socket.ofType('unsubscribe')).toHaveLength(0);

    conn.unsubscribe(key);
    await jest.advanceTimersByTimeAsync(9999);
    expect(conn.subscribe(key)).toBe(false); // within the grace: the stream stays
    await jest.advanceTimersByTimeAsync(20000);
    expect(socket.ofType('unsubscribe')).toHaveLength(0);
    expect(socket.ofType('subscribe')).toHaveLength(1);

    conn.unsubscribe(key);
    await jest.advanceTimersByTimeAsync(10000);
    expect(socket.ofType('unsubscribe')).toEqual([{ v: 1, type: 'unsubscribe', payload: { stream_key: key } }]);
  });

  test('subscriptions made while disconnected go out at the next connect together with the active ones', async () => {
    const { conn } = setup();
    expect(conn.subscribe('channel:a::chat')).toBe(false);
    conn.connect();
    await flush();
    last().open();
    conn.subscribe('channel:b::chat');
    last().serverClose();
    conn.subscribe('channel:c::chat');
    await tick();
    expect(FakeSocket.instances).toHaveLength(2);
    last().open();
    expect(last().ofType('subscribe').map((m) => m.payload.stream_key)).toEqual(['channel:c::chat', 'channel:a::chat', 'channel:b::chat']);
  });

  test('a refused subscription is not sent again at the next connect; errors without a key reach handlers as "__error__"', async () => {
    const { conn, socket } = await connected();
    const seen: [string, unknown][] = [];
    conn.addEventHandler((key, data) => seen.push([key, data]));
    conn.subscribe('channel:secret::chat');
    conn.subscribe('channel:open::chat');
    socket.receive('error', { code: 'forbidden', message: 'You have no access to this channel', details: { stream_key: 'channel:secret::chat' } });
    socket.receive('error', { code: 'internal_server_error', message: 'Boom', details: {} });
    expect(seen).toEqual([
      ['channel:secret::chat', { type: 'error', code: 'forbidden', message: 'You have no access to this channel', streamKey: 'channel:secret::chat' }],
      ['__error__', { type: 'error', code: 'internal_server_error', message: 'Boom' }],
    ]);
    expect(conn.getSnapshot().lastError).toMatchObject({ code: 'internal_server_error', message: 'Boom', timestamp: Date.now() });
    socket.serverClose();
    await tick();
    expect(last()).not.toBe(socket);
    last().open();
    expect(last().ofType('subscribe').map((m) => m.payload.stream_key)).toEqual(['channel:open::chat']);
  });

  test('a throwing handler does not stop the others', async () => {
    const { conn, socket } = await connected();
    const calls: string[] = [];
    conn.addEventHandler(() => {
      throw new Error('bad');
    });
    conn.addEventHandler((key) => calls.push(key));
    socket.receive('event', { stream_key: 'channel:r::chat', data: {} });
    expect(calls).toEqual(['channel:r::chat']);
  });
});

describe('commands', () => {
  test('an open, active socket sends at once with snake_case args and calls onSent', async () => {
    const { conn, socket } = await connected();
    const onSent = jest.fn();
    expect(conn.sendCommand('send_message', 'channel:r::chat', { messageId: 'm1' }, undefined, onSent)).toBe('sent');
    expect(onSent).toHaveBeenCalledTimes(1);
    expect(socket.ofType('command')).toEqual([
      { v: 1, type: 'command', payload: { name: 'send_message', stream_key: 'channel:r::chat', args: { message_id: 'm1' } } },
    ]);
  });

  test('an aborted signal returns "cancelled" and queues nothing; one aborted while queued is discarded silently', async () => {
    const { conn } = setup();
    const aborted = new AbortController();
    aborted.abort();
    expect(conn.sendCommand('x', 'channel:r::chat', {}, undefined, undefined, aborted.signal)).toBe('cancelled');
    expect(conn.queuedCommandCount).toBe(0);
    const later = new AbortController();
    const onDropped = jest.fn();
    expect(conn.sendCommand('y', 'channel:r::chat', {}, onDropped, undefined, later.signal)).toBe('queued');
    conn.sendCommand('z', 'channel:r::chat');
    later.abort();
    conn.connect();
    await flush();
    last().open();
    expect(last().ofType('command').map((m) => m.payload.name)).toEqual(['z']);
    expect(onDropped).not.toHaveBeenCalled();
  });

  test('the 101st queued command drops the first, whose onDropped runs; the rest go out in order', async () => {
    const { conn } = setup();
    const dropped: number[] = [];
    for (let i = 1; i <= 101; i += 1) {
      expect(conn.sendCommand('c', 'channel:r::chat', { i }, () => dropped.push(i))).toBe('queued');
    }
    expect(dropped).toEqual([1]);
    expect(conn.queuedCommandCount).toBe(100);
    conn.connect();
    await flush();
    last().open();
    const sent = last().ofType('command').map((m) => (m.payload.args as { i: number }).i);
    expect(sent).toEqual(Array.from({ length: 100 }, (_, k) => k + 2));
    expect(conn.queuedCommandCount).toBe(0);
  });

  test.each([
    [31000, 'queued'],
    [29000, 'sent'],
  ])('over a socket silent for %d ms a command is %s', async (silence, outcome) => {
    const { conn, socket } = await connected({}, { heartbeatInterval: 10 ** 9 });
    await jest.advanceTimersByTimeAsync(silence);
    expect(conn.sendCommand('send_message', 'channel:r::chat', { text: 'hi' })).toBe(outcome);
    if (outcome === 'queued') {
      expect(socket.ofType('ping')).toHaveLength(1);
      expect(socket.ofType('command')).toHaveLength(0);
      socket.receive('pong');
    }
    expect(socket.ofType('command')).toHaveLength(1);
  });

  test('after 31 s of silence with a heartbeat ping outstanding, no second ping goes out and the pong sends the command', async () => {
    const { conn, socket } = await connected();
    await jest.advanceTimersByTimeAsync(31000);
    expect(conn.sendCommand('send_message', 'channel:r::chat')).toBe('queued');
    expect(socket.ofType('ping')).toHaveLength(1);
    socket.receive('pong');
    expect(socket.ofType('command')).toHaveLength(1);
  });

  test('a queued send_message with a send request id expires after 7 days as a local error, without onDropped', async () => {
    const { conn } = setup();
    const onDropped = jest.fn();
    const errors: unknown[] = [];
    conn.addEventHandler((key, data) => errors.push([key, data]));
    const args = { send_request_id: 'req-1', original_message_id: 'm-local', thread_root_id: 'root-1' };
    conn.sendCommand('send_message', 'channel:r::chat', args, onDropped);
    conn.sendCommand('send_message', 'channel:r::chat', { text: 'no request id' });
    jest.setSystemTime(Date.now() + 604800000);
    conn.connect();
    await flush();
    last().open();
    expect(onDropped).not.toHaveBeenCalled();
    expect(errors).toEqual([
      [
        'channel:r::chat',
        {
          type: 'error',
          code: 'send_request_expired',
          message: SEND_REQUEST_EXPIRED_MESSAGE,
          command: 'send_message',
          streamKey: 'channel:r::chat',
          originalMessageId: 'm-local',
          threadRootId: 'root-1',
        },
      ],
    ]);
    expect(last().ofType('command').map((m) => m.payload.args)).toEqual([{ text: 'no request id' }]);
  });

  test('a queued command goes out only on the connection of the workspace it was queued for', async () => {
    const { conn } = setup();
    conn.sendCommand('send_message', 'channel:a1::chat', { text: 'for ws-1' });
    conn.setWorkspace('ws-2');
    conn.connect();
    await flush();
    last().open();
    expect(last().url).toContain('ticket-1');
    expect(last().ofType('command')).toHaveLength(0);
    conn.sendCommand('send_message', 'channel:b1::chat', { text: 'for ws-2' });
    expect(last().ofType('command')).toHaveLength(1);

    conn.setWorkspace('ws-1');
    conn.connect();
    await flush();
    last().open();
    expect(last().ofType('command').map((m) => m.payload.args)).toEqual([{ text: 'for ws-1' }]);
  });

  test('an expired send waiting for another workspace is dropped with onDropped', async () => {
    const { conn } = setup();
    const onDropped = jest.fn();
    const errors = jest.fn();
    conn.sendCommand('send_message', 'channel:a1::chat', { send_request_id: 'r' }, onDropped);
    conn.setWorkspace('ws-2');
    conn.addEventHandler(errors);
    jest.setSystemTime(Date.now() + 604800000);
    conn.connect();
    await flush();
    last().open();
    expect(onDropped).toHaveBeenCalledTimes(1);
    expect(errors).not.toHaveBeenCalled();
    expect(conn.queuedCommandCount).toBe(0);
  });
});

describe('confirmation of sent commands', () => {
  const KEY = 'channel:r::chat';

  function track() {
    const outcome = { sent: [] as string[], dropped: [] as string[] };
    const send = (conn: RealtimeConnection, name: string) =>
      conn.sendCommand(
        name,
        KEY,
        { name },
        () => outcome.dropped.push(name),
        () => outcome.sent.push(name),
      );
    return { outcome, send };
  }

  const commandNames = (socket: FakeSocket) => socket.ofType('command').map((m) => m.payload.name);

  test.each([
    ['the service closes it', (_conn: RealtimeConnection, socket: FakeSocket) => Promise.resolve(socket.serverClose())],
    // The heartbeat at 30 s goes unanswered; the socket is declared dead 10 s later.
    ['its heartbeat goes unanswered', () => jest.advanceTimersByTimeAsync(40000)],
    ['the workspace changes', (conn: RealtimeConnection) => Promise.resolve(conn.setWorkspace('ws-2'))],
  ])('a command whose socket goes before a later pong (%s) is reported dropped once and never sent again', async (_how, close) => {
    const { conn, socket } = await connected();
    const { outcome, send } = track();
    expect(send(conn, 'a')).toBe('sent');
    await close(conn, socket);
    expect(outcome).toEqual({ sent: ['a'], dropped: ['a'] });

    conn.setWorkspace('ws-1');
    conn.connect();
    await jest.advanceTimersByTimeAsync(2000);
    expect(last()).not.toBe(socket);
    last().open();
    last().serverClose();
    expect(commandNames(last())).toEqual([]);
    expect(outcome.dropped).toEqual(['a']);
  });

  test('the pong of a ping sent before a command does not confirm it', async () => {
    const { conn, socket } = await connected();
    const { outcome, send } = track();
    await jest.advanceTimersByTimeAsync(30000);
    expect(socket.ofType('ping')).toHaveLength(1);
    send(conn, 'after-the-ping');
    socket.receive('pong');
    socket.serverClose();
    expect(outcome.dropped).toEqual(['after-the-ping']);
  });

  test('a confirmation ping follows commands after 250 ms; its pong confirms them, later ones stay open', async () => {
    const { conn, socket } = await connected();
    const { outcome, send } = track();
    send(conn, 'a');
    await jest.advanceTimersByTimeAsync(100);
    send(conn, 'b');
    await jest.advanceTimersByTimeAsync(149);
    expect(socket.ofType('ping')).toHaveLength(0);
    await jest.advanceTimersByTimeAsync(1);
    expect(socket.sent.map((m) => m.type)).toEqual(['command', 'command', 'ping']);
    send(conn, 'c'); // after the ping: its pong says nothing about c
    socket.receive('pong');
    // c gets a ping of its own, 250 ms after the pong.
    await jest.advanceTimersByTimeAsync(250);
    expect(socket.ofType('ping')).toHaveLength(2);
    send(conn, 'd');
    socket.receive('pong');
    socket.serverClose();
    expect(outcome).toEqual({ sent: ['a', 'b', 'c', 'd'], dropped: ['d'] });
  });

  test('a confirmation ping changes neither the heartbeat nor when the socket is declared dead or slow', async () => {
    const { conn, socket, getTicket } = await connected();
    const { send } = track();
    await jest.advanceTimersByTimeAsync(29000);
    send(conn, 'a');
    await jest.advanceTimersByTimeAsync(250); // the confirmation ping, never answered
    expect(socket.ofType('ping')).toHaveLength(1);
    await jest.advanceTimersByTimeAsync(750); // 30 s: the heartbeat pings all the same
    expect(socket.ofType('ping')).toHaveLength(2);
    // The probe measures the heartbeat's ping: 1.5 s after it, the probe waits 500 ms more.
    await jest.advanceTimersByTimeAsync(1500);
    expect(conn.probe()).toBe(true);
    expect(socket.ofType('ping')).toHaveLength(2);
    await jest.advanceTimersByTimeAsync(500);
    expect(conn.getSnapshot().isSlow).toBe(true);
    // The first pong answers the confirmation ping; the heartbeat's deadline still runs out at 40 s.
    socket.receive('pong');
    expect(conn.getSnapshot().isSlow).toBe(true);
    await jest.advanceTimersByTimeAsync(7999);
    expect(socket.closeCalls).toEqual([]);
    await jest.advanceTimersByTimeAsync(1);
    expect(socket.closeCalls).toEqual([{ code: undefined, reason: undefined }]);
    await tick();
    expect(getTicket).toHaveBeenCalledTimes(2);
  });

  test('queued commands still drain, in order, on the next socket; only the unconfirmed one is dropped', async () => {
    const { conn, socket } = await connected();
    const { outcome, send } = track();
    send(conn, 'confirmed');
    await jest.advanceTimersByTimeAsync(250);
    socket.receive('pong');
    send(conn, 'unconfirmed');
    socket.serverClose();
    expect(send(conn, 'queued-1')).toBe('queued');
    expect(send(conn, 'queued-2')).toBe('queued');
    await tick();
    last().open();
    expect(commandNames(last())).toEqual(['queued-1', 'queued-2']);
    // The drained batch asks for its confirmation at once.
    expect(last().sent.map((m) => m.type)).toEqual(['command', 'command', 'ping']);
    last().receive('pong');
    last().serverClose();
    expect(outcome).toEqual({ sent: ['confirmed', 'unconfirmed', 'queued-1', 'queued-2'], dropped: ['unconfirmed'] });
  });

  test('after a swap the retired socket asks at once for its confirmation; what it leaves unconfirmed is dropped when it closes', async () => {
    const { conn, socket: old } = await connected({}, { heartbeatInterval: 10 ** 9 });
    const { outcome, send } = track();
    old.receive('draining', { grace_ms: 0 });
    await tick();
    send(conn, 'a');
    last().open();
    expect(old.ofType('ping')).toHaveLength(1);
    old.receive('pong');
    // b goes to the new socket; c rides an old socket that then closes without confirming it.
    send(conn, 'b');
    const second = last();
    second.receive('draining', { grace_ms: 0 });
    await tick();
    send(conn, 'c');
    last().open();
    second.serverClose();
    expect(outcome.dropped).toEqual(['b', 'c']);
    expect(commandNames(old)).toEqual(['a']);
  });
});
