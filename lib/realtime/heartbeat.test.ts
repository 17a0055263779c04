import { connected, flush, last, tick, installFakeGateway } from './testing/fakeGateway';

installFakeGateway();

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
    // The pong came after the probe gave up on it: still slow.
    socket.receive('pong');
    expect(conn.getSnapshot()).toMatchObject({ isProbing: false, isSlow: true });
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

describe('slow connection', () => {
  type Step = 'probe' | 'pong' | number;
  // Each row starts slow: a probe at 0 whose ping is still unanswered at 2 s.
  const SLOW: Step[] = ['probe', 2000];
  test.each<[string, 'still slow' | 'no longer slow', Step[], { heartbeatInterval?: number }]>([
    ['the late pong of the probe that found it slow', 'still slow', [...SLOW, 500, 'pong'], {}],
    // The heartbeat pings at 5 s with no probe running.
    ['the pong of a heartbeat with no probe running', 'still slow', [...SLOW, 500, 'pong', 2500, 100, 'pong'], { heartbeatInterval: 5000 }],
    ['the pong of a later probe, in time', 'no longer slow', [...SLOW, 500, 'pong', 'probe', 1999, 'pong'], {}],
    ['the pong of a later probe, just too late', 'still slow', [...SLOW, 500, 'pong', 'probe', 2000, 'pong'], {}],
    // While slow, a probe runs every 10 s of its own accord: the first at 12 s.
    ['the pong of the probe the slow state runs itself, in time', 'no longer slow', [...SLOW, 500, 'pong', 9500, 1000, 'pong'], {}],
  ])('after %s the connection is %s', async (_what, outcome, steps, options) => {
    const { conn, socket } = await connected({}, options);
    for (const [i, step] of steps.entries()) {
      if (step === 'probe') expect(conn.probe()).toBe(true);
      else if (step === 'pong') socket.receive('pong');
      else await jest.advanceTimersByTimeAsync(step);
      if (i === SLOW.length - 1) expect(conn.getSnapshot().isSlow).toBe(true);
    }
    expect(conn.getSnapshot()).toMatchObject({ isSlow: outcome === 'still slow', isProbing: false, connectionStatus: 'connected' });
  });
});
