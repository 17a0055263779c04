import { RealtimeConnection } from '@/lib/realtime';

import { setExpiredSendMessageStore, type LocalMessage } from './expiredSend';
import { registerMessagesRealtime } from './realtime';
import { SEND_REQUEST_EXPIRED_MESSAGE } from './sendExpiry';

// Just enough of a WebSocket for a queue to drain into.
class FakeSocket {
  static instances: FakeSocket[] = [];
  readyState = 0;
  sent: { type: string; payload: Record<string, unknown> }[] = [];
  onopen: ((e: unknown) => void) | null = null;
  onmessage: ((e: unknown) => void) | null = null;
  onclose: ((e: unknown) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;

  constructor(public url: string) {
    FakeSocket.instances.push(this);
  }

  send(text: string) {
    this.sent.push(JSON.parse(text));
  }

  close() {
    this.readyState = 3;
  }

  open() {
    this.readyState = 1;
    this.onopen?.({});
  }

  ofType(type: string) {
    return this.sent.filter((m) => m.type === type);
  }
}

const last = () => FakeSocket.instances[FakeSocket.instances.length - 1];
const flush = () => jest.advanceTimersByTimeAsync(0);

// A connection with the default extensions, that is whatever is registered: here the messages module.
function setup() {
  const conn = new RealtimeConnection(
    {},
    {
      createSocket: (url) => new FakeSocket(url) as unknown as WebSocket,
      getTicket: () => Promise.resolve({ ticket: 't' }),
      now: () => Date.now(),
      monotonicNow: () => Date.now(),
      random: () => 0,
    },
  );
  conn.setWorkspace('ws-1');
  return { conn };
}

let unregister: () => void;

beforeEach(() => {
  jest.useFakeTimers({ now: 1_000_000 });
  FakeSocket.instances = [];
  jest.spyOn(console, 'error').mockImplementation(() => {});
  jest.spyOn(console, 'info').mockImplementation(() => {});
  unregister = registerMessagesRealtime();
});

afterEach(() => {
  unregister();
  jest.useRealTimers();
  jest.restoreAllMocks();
});

describe('queued sends, once registered with the gateway', () => {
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

  test('the expiry reaches the message store as an error line under the unsent message', async () => {
    const messages = new Map<string, LocalMessage>([['m-local', { id: 'm-local', isEphemeral: true }]]);
    const ids = new Map([['r:root', ['m-local']]]);
    setExpiredSendMessageStore({
      getMessage: (_room, id) => messages.get(id),
      getLocalMessageIds: (key) => ids.get(key),
      setMessage: (_room, message) => void messages.set(message.id, message),
      setLocalMessageIds: (key, list) => void ids.set(key, list),
    });
    try {
      const { conn } = setup();
      conn.sendCommand('send_message', 'channel:r::chat', { send_request_id: 'req-1', original_message_id: 'm-local' });
      jest.setSystemTime(Date.now() + 604800000);
      conn.connect();
      await flush();
      last().open();
      expect(ids.get('r:root')).toEqual(['m-local', 'm-local_error']);
      expect(messages.get('m-local_error')).toMatchObject({ category: 'error', triggeringMessageId: 'm-local' });
    } finally {
      setExpiredSendMessageStore(undefined);
    }
  });

  test('unregistered, the gateway sends an old send_message like any other command', async () => {
    unregister();
    const { conn } = setup();
    conn.sendCommand('send_message', 'channel:r::chat', { send_request_id: 'req-1' });
    jest.setSystemTime(Date.now() + 604800000);
    conn.connect();
    await flush();
    last().open();
    expect(last().ofType('command')).toHaveLength(1);
  });
});
