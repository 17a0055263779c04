import { connected, flush, last, setup, installFakeGateway } from './testing/fakeGateway';

installFakeGateway();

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

});
