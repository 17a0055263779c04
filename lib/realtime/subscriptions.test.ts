import { connected, FakeSocket, flush, last, setup, tick, installFakeGateway } from './testing/fakeGateway';

installFakeGateway();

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

  // The code and the stream named in details decide; the wording of the message never does.
  test.each([
    ['"forbidden" naming the stream, in any words', 'is refused', { code: 'forbidden', message: 'Access denied', details: { stream_key: 'channel:x::chat' } }],
    ['"forbidden" naming no stream', 'is logged, not a refusal', { code: 'forbidden', message: 'Cannot subscribe: You have no access to this channel', details: {} }],
    ['another code worded like a refusal', 'is logged, not a refusal', { code: 'bad_request', message: 'Cannot subscribe: You have no access to this channel', details: { stream_key: 'channel:x::chat' } }],
  ])('an error %s %s', async (_what, outcome, error) => {
    const again = outcome !== 'is refused';
    const { conn, socket } = await connected();
    conn.subscribe('channel:x::chat');
    socket.receive('error', error);
    expect(console.error).toHaveBeenCalledTimes(again ? 1 : 0);
    socket.serverClose();
    await tick();
    last().open();
    expect(last().ofType('subscribe').map((m) => m.payload.stream_key)).toEqual(again ? ['channel:x::chat'] : []);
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
