import { RealtimeConnection, type RealtimeDeps } from '../connection';

// A WebSocket stand-in the test drives by hand: open(), receive(), serverClose().
export class FakeSocket {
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

export const last = () => FakeSocket.instances[FakeSocket.instances.length - 1];
export const flush = () => jest.advanceTimersByTimeAsync(0);
// Fake timers run a zero delay one millisecond later, as Node does.
export const tick = () => jest.advanceTimersByTimeAsync(1);

// A connection on fake sockets and the fake clock, for workspace ws-1; the clocks and randomness are pinned.
export function setup(overrides: Partial<RealtimeDeps> = {}, options = {}) {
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

export async function connected(overrides: Partial<RealtimeDeps> = {}, options = {}) {
  const made = setup(overrides, options);
  made.conn.connect();
  await flush();
  last().open();
  return { ...made, socket: last() };
}

// Fake timers from a fixed time, no sockets left over, and the connection's logging silenced.
export function installFakeGateway(): void {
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
}
