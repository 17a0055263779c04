import type { RealtimeConnection } from './connection';
import { connected, FakeSocket, last, tick, installFakeGateway } from './testing/fakeGateway';

installFakeGateway();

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
