import { connected, FakeSocket, last, tick, installFakeGateway } from './testing/fakeGateway';

installFakeGateway();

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
