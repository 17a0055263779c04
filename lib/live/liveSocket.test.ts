import { LiveSocketClient, liveSocketUrl, reconnectDelay, type LiveSocketDeps, type LiveSocketLike } from './liveSocket';

class FakeSocket implements LiveSocketLike {
  readyState = 0;
  sent: Record<string, unknown>[] = [];
  onopen: LiveSocketLike['onopen'] = null;
  onmessage: LiveSocketLike['onmessage'] = null;
  onerror: LiveSocketLike['onerror'] = null;
  onclose: LiveSocketLike['onclose'] = null;
  constructor(readonly url: string) {}
  send(data: string) {
    this.sent.push(JSON.parse(data));
  }
  close() {
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  receive(message: unknown) {
    this.onmessage?.({ data: typeof message === 'string' ? message : JSON.stringify(message) });
  }
  drop() {
    this.readyState = 3;
    this.onclose?.({});
  }
}

function setup(overrides: Partial<LiveSocketDeps> = {}, roomId: string | null = 'room-1') {
  const sockets: FakeSocket[] = [];
  const tickets: string[] = [];
  let ticketNo = 0;
  const deps: LiveSocketDeps = {
    createSocket: (url) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    getTicket: async () => {
      const ticket = `t${++ticketNo}`;
      tickets.push(ticket);
      return ticket;
    },
    getWorkspaceId: () => 'ws-1',
    apiUrl: () => 'https://api.example.test',
    wsPath: (p) => p.replace('/ws/', '/ws/v1/'),
    log: () => undefined,
    ...overrides,
  };
  const client = new LiveSocketClient(roomId, deps);
  const handlers = { audio: [] as string[], turns: 0, errors: [] as string[], transcripts: [] as string[] };
  client.setHandlers({
    onAudio: (d) => handlers.audio.push(d),
    onTurnComplete: () => (handlers.turns += 1),
    onError: (m) => handlers.errors.push(m),
    onUserTranscript: (t) => handlers.transcripts.push(t),
  });
  return { client, sockets, tickets, handlers };
}

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

describe('live socket URL', () => {
  test.each([
    ['https://api.example.test', 'wss://api.example.test/ws/v1/live/room-1?ticket=a%2Bb%26mode%3Dx&mode=video'],
    ['http://127.0.0.1:3000/', 'ws://127.0.0.1:3000/ws/v1/live/room-1?ticket=a%2Bb%26mode%3Dx&mode=video'],
  ])('%s', (api, url) => {
    expect(liveSocketUrl(api, (p) => p.replace('/ws/', '/ws/v1/'), 'room-1', 'a+b&mode=x', 'video')).toBe(url);
  });
});

describe('connecting', () => {
  test.each([
    [null, (): string | undefined => 'ws-1', 'Room ID is required'],
    ['room-1', (): string | undefined => undefined, 'No active team'],
  ])('room %p without what it needs reports its error', (roomId, getWorkspaceId, message) => {
    const { client, sockets } = setup({ getWorkspaceId }, roomId);
    client.connect('audio');
    expect(client.getSnapshot()).toEqual({ status: 'error', error: message });
    expect(sockets).toHaveLength(0);
  });

  test.each([
    [new Error('Ticket refused'), 'Ticket refused'],
    ['not an error', 'Failed to connect'],
  ])('a failed ticket request reports %p', async (failure, message) => {
    const { client } = setup({ getTicket: () => Promise.reject(failure) });
    client.connect('audio');
    await flush();
    expect(client.getSnapshot()).toEqual({ status: 'error', error: message });
  });

  test('"connected" starts the 25 s ping; messages go out only while open; a second connect is ignored', async () => {
    const { client, sockets } = setup();
    client.connect('video');
    client.sendAudioChunk('dropped');
    client.connect('video');
    await flush();
    client.connect('video');
    await flush();
    expect(sockets).toHaveLength(1);
    const socket = sockets[0];
    expect(socket.url).toBe('wss://api.example.test/ws/v1/live/room-1?ticket=t1&mode=video');
    socket.open();
    socket.receive({ event: 'connected', mode: 'video' });
    expect(client.getSnapshot().status).toBe('connected');
    client.sendAudioChunk('AAAA');
    client.sendVideoFrame('/9j/');
    client.sendEndOfTurn();
    client.sendText('hi');
    jest.advanceTimersByTime(25000 * 2);
    expect(socket.sent).toEqual([
      { type: 'audio_chunk', data: 'AAAA' },
      { type: 'video_frame', data: '/9j/', mime_type: 'image/jpeg' },
      { type: 'end_of_turn' },
      { type: 'text', text: 'hi' },
      { type: 'ping' },
      { type: 'ping' },
    ]);
  });

  test('incoming events reach their callbacks; bad JSON is dropped', async () => {
    const { client, sockets, handlers } = setup();
    client.connect('audio');
    await flush();
    const socket = sockets[0];
    socket.open();
    socket.receive('{not json');
    socket.receive({ event: 'audio_chunk', data: 'AQI=' });
    socket.receive({ event: 'turn_complete' });
    socket.receive({ event: 'user_transcript', text: 'hello' });
    socket.receive({ event: 'error' });
    socket.receive({ event: 'reconnecting', reason: 'upstream', time_left: 3 });
    expect(client.getSnapshot()).toEqual({ status: 'connecting', error: 'Unknown error' });
    socket.receive({ event: 'reconnected', reconnect_count: 1 });
    expect(client.getSnapshot().status).toBe('connected');
    expect(handlers).toEqual({ audio: ['AQI='], turns: 1, errors: ['Unknown error'], transcripts: ['hello'] });
  });
});

describe('reconnecting', () => {
  test('the schedule is 1, 2, 4, 8, 16 s and never over 30 s', () => {
    expect([1, 2, 3, 4, 5, 6, 7].map(reconnectDelay)).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000]);
  });

  test('five unexpected closes reconnect with a new ticket each; the sixth gives up', async () => {
    const { client, sockets, tickets } = setup();
    client.connect('screen');
    await flush();
    const waits = [1000, 2000, 4000, 8000, 16000];
    for (const wait of waits) {
      sockets[sockets.length - 1].drop();
      expect(client.getSnapshot().status).toBe('connecting');
      jest.advanceTimersByTime(wait - 1);
      await flush();
      const before = sockets.length;
      expect(before).toBe(waits.indexOf(wait) + 1);
      jest.advanceTimersByTime(1);
      await flush();
      expect(sockets).toHaveLength(before + 1);
      expect(sockets[sockets.length - 1].url).toContain('mode=screen');
    }
    expect(new Set(tickets).size).toBe(6);
    sockets[5].drop();
    jest.advanceTimersByTime(60000);
    await flush();
    expect(sockets).toHaveLength(6);
    expect(client.getSnapshot()).toEqual({ status: 'error', error: 'Connection lost. Please try again.' });
  });

  test('"connected" resets the count, so drops apart from each other never give up', async () => {
    const { client, sockets } = setup();
    client.connect('audio');
    await flush();
    for (let i = 0; i < 8; i += 1) {
      const socket = sockets[sockets.length - 1];
      socket.open();
      socket.receive({ event: 'connected' });
      socket.drop();
      jest.advanceTimersByTime(1000);
      await flush();
    }
    expect(sockets).toHaveLength(9);
    expect(client.getSnapshot().status).toBe('connecting');
  });

  test('a socket error shows its text; a hang-up sends "end" and does not reconnect', async () => {
    const { client, sockets } = setup();
    client.connect('audio');
    await flush();
    const socket = sockets[0];
    socket.open();
    socket.receive({ event: 'connected' });
    socket.onerror?.({});
    expect(client.getSnapshot()).toEqual({ status: 'error', error: 'WebSocket connection error' });
    client.disconnect();
    expect(socket.sent).toEqual([{ type: 'end' }]);
    socket.drop();
    jest.advanceTimersByTime(60000);
    await flush();
    expect(sockets).toHaveLength(1);
    expect(client.getSnapshot().status).toBe('disconnected');
  });
});
