import { FetchError } from '@/lib/api';

import { getWebSocketUrl } from './socket';
import { connected, FakeSocket, flush, last, setup, tick, installFakeGateway } from './testing/fakeGateway';
import { calculateReconnectDelay, calculateSwapDelay } from './timing';

installFakeGateway();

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
