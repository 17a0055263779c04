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
