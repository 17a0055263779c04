import { QueryClient } from '@tanstack/react-query';

import { setReadStateRefresher, STREAM_HANDLERS, type ReadStateRefresher, type UnreadDropRule } from '@/lib/read-state';
import { newestMessages, RoomQueryKeys } from '@/lib/rooms';

import { getSSEPayload, getSSEValue, resolveSSEEventType } from './protocol';
import { StreamHandlerTable, type SSEHandlerContext } from './registry';
import { NotificationStream, notificationStreamUrl } from './stream';

// The stream with every domain's handlers, as the protected layout mounts it.
const table = new StreamHandlerTable(STREAM_HANDLERS);
const handleSSEEvent = (type: string, data: unknown, context: SSEHandlerContext) => table.handle(type, data, context);

class FakeEventSource {
  static instances: FakeEventSource[] = [];
  readyState = 0;
  private listeners = new Map<string, ((e: MessageEvent) => void)[]>();

  constructor(public url: string) {
    FakeEventSource.instances.push(this);
  }

  addEventListener(type: string, listener: (e: MessageEvent) => void) {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }

  close() {
    this.readyState = 2;
  }

  emit(type: string, data?: unknown) {
    if (type !== 'error') this.readyState = 1;
    const event = { data: data === undefined || typeof data === 'string' ? (data as string | undefined) : JSON.stringify(data) };
    for (const listener of this.listeners.get(type) ?? []) listener(event as MessageEvent);
  }
}

const envelope = (eventType: string, payload: Record<string, unknown> = {}, v = 1) => ({ v, type: 'event', event_type: eventType, payload });
const lastSource = () => FakeEventSource.instances[FakeEventSource.instances.length - 1];

function mockRefresher(): jest.Mocked<ReadStateRefresher> {
  return {
    scheduleNotificationsRefresh: jest.fn(),
    scheduleNotificationListRefresh: jest.fn(),
    scheduleUnreadCountReconcile: jest.fn(),
    scheduleUnreadRoomListRefresh: jest.fn(),
    scheduleRoomMetaRefresh: jest.fn(),
    scheduleRepliesLayoutRefresh: jest.fn(),
    dropRoomFromUnreadLists: jest.fn((_roomId: string, _rule: UnreadDropRule) => Promise.resolve()),
  };
}

let refresher: jest.Mocked<ReadStateRefresher>;
let queryClient: QueryClient;

beforeEach(() => {
  jest.useFakeTimers({ now: 2_000_000 });
  FakeEventSource.instances = [];
  newestMessages.clear();
  refresher = mockRefresher();
  setReadStateRefresher(refresher);
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  jest.spyOn(console, 'warn').mockImplementation(() => {});
  jest.spyOn(console, 'info').mockImplementation(() => {});
  jest.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  setReadStateRefresher(undefined);
  queryClient.clear();
  jest.useRealTimers();
  jest.restoreAllMocks();
});

function makeStream(overrides: Partial<ConstructorParameters<typeof NotificationStream>[0]> = {}) {
  let n = 0;
  const issueTicket = jest.fn(() => Promise.resolve({ ticket: `t+${++n}/=` }));
  const stream = new NotificationStream({
    queryClient,
    getUserId: () => 'u1',
    getActiveWorkspaceId: () => 'ws-1',
    getActiveAccountId: () => 'acct-1',
    isInDesktopShell: () => false,
    handlers: STREAM_HANDLERS,
    issueTicket,
    createEventSource: (url) => new FakeEventSource(url),
    random: () => 0,
    ...overrides,
  });
  return { stream, issueTicket };
}

const flush = () => jest.advanceTimersByTimeAsync(0);

async function opened(overrides = {}) {
  const made = makeStream(overrides);
  made.stream.connect();
  await flush();
  lastSource().emit('system:connected', envelope('system:connected'));
  return { ...made, source: lastSource() };
}

describe('stream URL and connection', () => {
  test('the ticket is percent-encoded and the request version added', () => {
    expect(notificationStreamUrl('a+b/c=&x', 'https://api.example.test')).toBe(
      'https://api.example.test/api/v1/notifications/stream?ticket=a%2Bb%2Fc%3D%26x&v=1',
    );
  });

  test('"system:connected" marks the stream connected; a wrong version only warns', async () => {
    const { stream } = makeStream();
    stream.connect();
    await flush();
    expect(stream.getIsConnected()).toBe(false);
    lastSource().emit('connected', envelope('system:connected', {}, 2));
    expect(stream.getIsConnected()).toBe(true);
    expect(console.warn).toHaveBeenCalledWith('SSE protocol version mismatch: expected 1, got 2');
  });

  test('no user id: no ticket is asked for', async () => {
    const { stream, issueTicket } = makeStream({ getUserId: () => undefined });
    stream.connect();
    await flush();
    expect(issueTicket).not.toHaveBeenCalled();
  });
});

describe('resync', () => {
  test('the first ready after each connect resyncs once; a second ready does not; resync_required always does', async () => {
    const { source } = await opened();
    source.emit('system:ready', envelope('system:ready'));
    source.emit('ready', '{}');
    await flush();
    expect(refresher.scheduleNotificationsRefresh).toHaveBeenCalledTimes(1);
    source.emit('system:resync_required', envelope('system:resync_required'));
    source.emit('resync_required', '{}');
    await flush();
    expect(refresher.scheduleNotificationsRefresh).toHaveBeenCalledTimes(3);

    source.emit('error');
    await jest.advanceTimersByTimeAsync(1);
    const next = lastSource();
    expect(next).not.toBe(source);
    next.emit('system:ready', envelope('system:ready'));
    await flush();
    expect(refresher.scheduleNotificationsRefresh).toHaveBeenCalledTimes(4);
  });

  test('resync invalidates the room lists of every workspace in the cache and removes the landing direct messages', async () => {
    queryClient.setQueryData(RoomQueryKeys.channelList('ws-2', 'all', 'all'), { pages: [] });
    queryClient.setQueryData(RoomQueryKeys.landingDm('ws-1'), { id: 'x' });
    const { source } = await opened();
    source.emit('system:ready', envelope('system:ready'));
    await flush();
    expect(queryClient.getQueryState(RoomQueryKeys.channelList('ws-2', 'all', 'all'))?.isInvalidated).toBe(true);
    expect(queryClient.getQueryData(RoomQueryKeys.landingDm('ws-1'))).toBeUndefined();
    expect(refresher.scheduleRoomMetaRefresh).toHaveBeenCalledWith();
    expect(refresher.scheduleRepliesLayoutRefresh).toHaveBeenCalled();
  });
});

describe('reconnect', () => {
  test('an error closes the stream and reconnects with a new ticket; the sixth attempt and later are logged', async () => {
    const { stream, issueTicket, source } = await opened();
    source.emit('error');
    expect(source.readyState).toBe(2);
    expect(stream.getIsConnected()).toBe(false);
    const delays = [0, 1000, 2000, 4000, 8000, 16000];
    for (const delay of delays) {
      await jest.advanceTimersByTimeAsync(Math.max(delay, 1));
      lastSource().emit('error');
    }
    expect(issueTicket).toHaveBeenCalledTimes(7);
    expect(console.warn).toHaveBeenCalledWith('[SSE] Reconnection attempt 6 after 16s delay');
    expect(console.warn).toHaveBeenCalledWith('[SSE] Reconnection attempt 7 after 32s delay');
    expect(console.warn).not.toHaveBeenCalledWith(expect.stringContaining('attempt 5 '));
  });

  test('a ticket failure is logged and retried', async () => {
    const issueTicket = jest.fn().mockRejectedValueOnce(new Error('down')).mockResolvedValue({ ticket: 't' });
    const { stream } = makeStream({ issueTicket });
    stream.connect();
    await flush();
    expect(console.warn).toHaveBeenCalledWith('SSE: failed to mint auth ticket, will retry', expect.any(Error));
    await jest.advanceTimersByTimeAsync(1);
    expect(issueTicket).toHaveBeenCalledTimes(2);
  });

  test.each([
    // Hidden two minutes with no events: reconnect at once. Shown after 60 s with heartbeats: nothing.
    [120000, false, 2],
    [60000, true, 1],
  ])('visible after %d ms (heartbeats %p) makes %d tickets', async (hidden, heartbeats, tickets) => {
    const { stream, issueTicket, source } = await opened();
    if (heartbeats) {
      for (let t = 0; t < hidden; t += 15000) {
        await jest.advanceTimersByTimeAsync(15000);
        source.emit('system:heartbeat', envelope('system:heartbeat'));
      }
    } else {
      await jest.advanceTimersByTimeAsync(hidden);
    }
    stream.onPageVisible();
    await flush();
    expect(issueTicket).toHaveBeenCalledTimes(tickets);
  });

  test('an account switch inside the shell reconnects; outside it nothing happens', async () => {
    let inShell = false;
    const { stream, issueTicket } = await opened({ isInDesktopShell: () => inShell });
    stream.onActiveAccount('acct-2');
    expect(issueTicket).toHaveBeenCalledTimes(1);
    inShell = true;
    stream.onActiveAccount('acct-2');
    await flush();
    expect(issueTicket).toHaveBeenCalledTimes(2);
  });

  test('dispose closes the stream and drops a late ticket', async () => {
    let resolve!: (t: { ticket: string }) => void;
    const { stream } = makeStream({ issueTicket: () => new Promise((r) => (resolve = r)) });
    stream.connect();
    stream.dispose();
    resolve({ ticket: 'late' });
    await flush();
    expect(FakeEventSource.instances).toHaveLength(0);
  });
});

function handlerContext(overrides: Partial<SSEHandlerContext> = {}): SSEHandlerContext {
  return {
    queryClient,
    getActiveWorkspaceId: () => 'ws-1',
    getUserId: () => 'me',
    onStreamOpened: () => {},
    onActivity: () => {},
    isCurrentConnection: () => true,
    ...overrides,
  };
}

const lastMessage = (payload: Record<string, unknown>) => JSON.stringify(envelope('channel:last_message_updated', payload));

describe('room lists and the newest message per room', () => {
  const list = RoomQueryKeys.channelList('ws-1', 'all', 'all');
  const seed = () =>
    queryClient.setQueryData(list, {
      pages: [{ rooms: [{ id: 'r1', type: 'CHANNEL', updatedOn: '2026-01-01T00:00:00.000Z', lastMessagePreview: 'old' }], starred: [] }],
    });
  const room = () => (queryClient.getQueryData(list) as { pages: { rooms: Record<string, unknown>[] }[] }).pages[0].rooms[0];

  test('a higher revision of the same message updates the cache again; the same revision twice is skipped for the cache but still counts for unread', async () => {
    seed();
    const context = handlerContext();
    const base = { channel_id: 'r1', last_message_id: 'm5', timestamp: '2026-02-01T00:00:00.000Z', last_message_sender_id: 'user:other' };
    handleSSEEvent('channel:last_message_updated', lastMessage({ ...base, last_message_preview: 'first', preview_revision: 1 }), context);
    await flush();
    expect(room()).toMatchObject({ lastMessagePreview: 'first', updatedOn: '2026-02-01T00:00:00.000Z' });
    handleSSEEvent('channel:last_message_updated', lastMessage({ ...base, last_message_preview: 'edited', preview_revision: 2 }), context);
    await flush();
    expect(room().lastMessagePreview).toBe('edited');
    handleSSEEvent('channel:last_message_updated', lastMessage({ ...base, last_message_preview: 'again', preview_revision: 2 }), context);
    await flush();
    expect(room().lastMessagePreview).toBe('edited');
    expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalledTimes(3);

    // The current user's own message is not unread news.
    handleSSEEvent('channel:last_message_updated', lastMessage({ ...base, last_message_id: 'm6', last_message_sender_id: 'user:me' }), context);
    expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalledTimes(3);
  });

  test('an older message id does not touch the room lists; a flat legacy event is handled like the envelope', async () => {
    seed();
    const context = handlerContext();
    handleSSEEvent('channel:last_message_updated', JSON.stringify({ channelId: 'r1', lastMessageId: 'm5', lastMessagePreview: 'flat', timestamp: '2026-03-01T00:00:00.000Z' }), context);
    await flush();
    expect(room()).toMatchObject({ lastMessagePreview: 'flat', updatedOn: '2026-03-01T00:00:00.000Z' });
    handleSSEEvent('channel:last_message_updated', lastMessage({ channel_id: 'r1', last_message_id: 'm4', last_message_preview: 'older' }), context);
    await flush();
    expect(room().lastMessagePreview).toBe('flat');
  });

  test.each([
    // what the fetch brings back for the room, and what the cache then shows
    ['older data: the update is applied again', { updatedOn: '2026-03-31T00:00:00.000Z', lastMessagePreview: 'old' }, { lastMessagePreview: 'live', updatedOn: '2026-04-01T00:00:00.000Z' }],
    ['newer data from the server wins', { updatedOn: '2026-04-01T00:00:30.000Z', lastMessagePreview: 'newer' }, { lastMessagePreview: 'newer', updatedOn: '2026-04-01T00:00:30.000Z' }],
  ])('a room list fetching during the update, %s', async (_what, fetched, shown) => {
    seed();
    let finish!: (data: unknown) => void;
    void queryClient.fetchQuery({ queryKey: list, queryFn: () => new Promise((r) => (finish = r)) });
    const context = handlerContext();
    handleSSEEvent('channel:last_message_updated', lastMessage({ channel_id: 'r1', last_message_id: 'm9', last_message_preview: 'live', timestamp: '2026-04-01T00:00:00.000Z' }), context);
    finish({ pages: [{ rooms: [{ id: 'r1', ...fetched }] }] });
    await flush();
    expect(room()).toMatchObject(shown);
  });
});

describe('event handling', () => {
  test('malformed data is logged and skipped; "system:connected" without data counts as an empty object', () => {
    const opened = jest.fn();
    const context = handlerContext({ onStreamOpened: opened });
    handleSSEEvent('notification:new', 'not json', context);
    expect(console.warn).toHaveBeenCalledWith('Malformed SSE event: notification:new');
    handleSSEEvent('system:connected', undefined, context);
    expect(opened).toHaveBeenCalledTimes(1);
  });

  test('a notification without id does nothing; a mention in a channel also refreshes the unread room lists', () => {
    const context = handlerContext();
    handleSSEEvent('notification:new', JSON.stringify(envelope('notification:new', { notification: { type: 'MENTION' } })), context);
    expect(refresher.scheduleNotificationsRefresh).not.toHaveBeenCalled();
    handleSSEEvent('notification:new', JSON.stringify({ notification: { id: 'n1', type: 'MENTION', entity_type: 'channel' } }), context);
    expect(refresher.scheduleNotificationsRefresh).toHaveBeenCalledTimes(1);
    expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalledTimes(1);
  });

  test('events of an older connection do nothing', () => {
    const context = handlerContext({ isCurrentConnection: () => false });
    handleSSEEvent('notification:new', JSON.stringify({ notification: { id: 'n1' } }), context);
    expect(refresher.scheduleNotificationsRefresh).not.toHaveBeenCalled();
  });

  test.each([
    // scope, is_read, room, expected refresher calls
    ['channel', false, 'r1', ['scheduleUnreadRoomListRefresh', 'scheduleRoomMetaRefresh', 'scheduleNotificationListRefresh', 'scheduleUnreadCountReconcile']],
    ['channel', true, 'r1', ['dropRoomFromUnreadLists', 'scheduleRoomMetaRefresh', 'scheduleNotificationListRefresh', 'scheduleUnreadCountReconcile']],
    ['thread', true, undefined, ['scheduleRepliesLayoutRefresh', 'scheduleNotificationListRefresh', 'scheduleUnreadCountReconcile']],
    ['notification', true, undefined, ['scheduleUnreadRoomListRefresh', 'scheduleNotificationListRefresh', 'scheduleUnreadCountReconcile']],
    ['mark_all', true, 'r1', ['dropRoomFromUnreadLists', 'scheduleNotificationListRefresh', 'scheduleUnreadCountReconcile']],
  ])('read state %s (read %p, room %p)', async (scope, isRead, roomId, calls) => {
    handleSSEEvent('read_state_changed', JSON.stringify({ scope, isRead, channelId: roomId }), handlerContext());
    await flush();
    const made = (Object.keys(refresher) as (keyof ReadStateRefresher)[]).filter((name) => refresher[name].mock.calls.length > 0);
    expect(made.sort()).toEqual([...calls].sort());
  });

  test('read state without a scope does nothing', () => {
    handleSSEEvent('read_state:changed', JSON.stringify(envelope('read_state:changed', {})), handlerContext());
    expect(refresher.scheduleUnreadCountReconcile).not.toHaveBeenCalled();
  });
});

describe('values', () => {
  test.each([
    [envelope('x', { channel_id: 'a' }), 'channel_id', 'channelId', 'a'],
    [{ channelId: 'b' }, 'channel_id', 'channelId', 'b'],
    [{ scope: 'c' }, 'scope', undefined, 'c'],
  ])('getSSEValue(%p, %s, %s) is %p', (data, key, older, value) => {
    expect(getSSEValue(data, key, older)).toBe(value);
  });

  test('payload and type resolution', () => {
    expect(getSSEPayload(envelope('x', { a: 1 }), 'notification')).toEqual({ a: 1 });
    expect(getSSEPayload({ notification: { id: 1 } }, 'notification')).toEqual({ id: 1 });
    expect(getSSEPayload({ id: 2 }, 'notification')).toEqual({ id: 2 });
    const known = new Set(table.types);
    expect(resolveSSEEventType(envelope('read_state:changed'), 'read_state_changed', known)).toBe('read_state:changed');
    expect(resolveSSEEventType(envelope('made:up'), 'notification:new', known)).toBe('notification:new');
  });
});
