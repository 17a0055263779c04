import { getSharedItem, PENDING_NOTIFICATION_ROUTE } from '@/lib/storage';

import {
  consumePendingNotificationRoute,
  decodeNotificationFromUrl,
  encodeNotificationForUrl,
  extractPushRoutingIds,
  setPendingNotificationRoute,
} from './handover';
import { handleNotificationHandover } from './useNotificationRedirect';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const dataOf = (url: string) => new URL(url, 'http://app.test').searchParams.get('data');

describe('the URL hand-over', () => {
  test('a push record is encoded from either key style, and comes back with its routing ids', () => {
    const url = encodeNotificationForUrl({
      id: 'n1',
      userId: 'u1',
      workspace_id: 'ws',
      entity_id: 'room',
      entityType: 'channel',
      type: 'MENTION',
      meta: JSON.stringify({ message_id: 'm1', thread_root_id: 'root', extra: 'dropped' }),
    });
    expect(url.startsWith('/n?data=')).toBe(true);
    expect(JSON.parse(dataOf(url)!)).toEqual({
      id: 'n1',
      user_id: 'u1',
      workspace_id: 'ws',
      entityId: 'room',
      entityType: 'channel',
      type: 'MENTION',
      meta: JSON.stringify({ messageId: 'm1', threadRootId: 'root' }),
    });
    expect(decodeNotificationFromUrl(dataOf(url))).toMatchObject({
      id: 'n1',
      userId: 'u1',
      workspaceId: 'ws',
      entityId: 'room',
      meta: { messageId: 'm1', threadRootId: 'root' },
    });
  });

  test.each<[string, unknown, object]>([
    ['top-level ids win', { message_id: 'a', meta: { messageId: 'b' } }, { messageId: 'a' }],
    ['ids inside a meta object', { meta: { threadRootId: 't' } }, { threadRootId: 't' }],
    ['a meta text that is not JSON', { meta: 'not json' }, {}],
    ['a meta of another type', { meta: 7 }, {}],
  ])('routing ids: %s', (_what, data, ids) => {
    expect(extractPushRoutingIds(data)).toEqual(ids);
  });

  test.each([['undefined', undefined], ['a text', 'x'], ['a list', [1]]])('a record that cannot be encoded gives "/n" (%s)', (_what, data) => {
    expect(encodeNotificationForUrl(data)).toBe('/n');
  });

  test('a meta that is not JSON still decodes, with no message or thread ids', () => {
    const record = decodeNotificationFromUrl(encodeURIComponent(JSON.stringify({ id: 'n2', type: 'MENTION', entityId: 'r', meta: '{oops' })));
    expect(record).toMatchObject({ id: 'n2', meta: {} });
  });

  test.each([['not JSON', '%7Bnope'], ['no id', encodeURIComponent('{"type":"MENTION"}')], ['empty', ''], ['a bad escape', '%E0%A4%A']])(
    'a malformed parameter is dropped (%s)',
    (_what, param) => {
      expect(decodeNotificationFromUrl(param)).toBeUndefined();
    },
  );
});

describe('the pending route', () => {
  const saved = 1_000_000;

  test.each<[string, unknown, number, string | undefined]>([
    ['saved 29 s before', '/n/n1/r/room', 29000, '/n/n1/r/room'],
    ['saved exactly 30 s before', '/n/n1/r/room', 30000, '/n/n1/r/room'],
    ['saved 31 s before', '/n/n1/r/room', 31000, undefined],
    ['pointing off the app', '//evil.example/x', 1000, '/n'],
    ['an absolute URL', 'https://evil.example/', 1000, '/n'],
    ['not a text', 42, 1000, '/n'],
  ])('a route %s', (_what, route, age, expected) => {
    setPendingNotificationRoute(route as string, saved);
    expect(consumePendingNotificationRoute(saved + age)).toBe(expected);
    // Read once: it is gone afterwards, used or not.
    expect(getSharedItem(PENDING_NOTIFICATION_ROUTE)).toBeUndefined();
    expect(consumePendingNotificationRoute(saved + age)).toBeUndefined();
  });
});

describe('opening a handed-over notification', () => {
  const mention = (userId: string) =>
    encodeURIComponent(JSON.stringify({ id: 'n1', user_id: userId, entityId: 'room', entityType: 'channel', type: 'MENTION', meta: { messageId: 'm1' } }));
  const auth = {
    activeAccountId: 'acc-a',
    accounts: [
      { id: 'acc-a', user: {}, internalUser: { id: 'user-a' }, lastUsed: 1 },
      { id: 'acc-b', user: {}, internalUser: { id: 'user-b' }, lastUsed: 2 },
    ],
  } as never;
  const deps = () => ({ navigate: jest.fn(), clearData: jest.fn(), switchAccount: jest.fn(() => Promise.resolve()) });
  const route = '/n/n1/r/room?messageId=m1&main=channel&returnTo=%2Fn&returnFrom=channel';

  test('a notification of the active account opens its route', () => {
    const d = deps();
    handleNotificationHandover(mention('user-a'), auth, new Set(), d);
    expect(d.clearData).toHaveBeenCalled();
    expect(d.navigate).toHaveBeenCalledWith(route);
    expect(d.switchAccount).not.toHaveBeenCalled();
  });

  test("another account's notification keeps its route and switches, once per user", () => {
    const d = deps();
    const handled = new Set<string>();
    handleNotificationHandover(mention('user-b'), auth, handled, d);
    expect(d.switchAccount).toHaveBeenCalledWith('acc-b');
    expect(d.navigate).not.toHaveBeenCalled();
    expect(getSharedItem<{ route: string }>(PENDING_NOTIFICATION_ROUTE)?.route).toBe(route);
    handleNotificationHandover(mention('user-b'), auth, handled, d);
    expect(d.switchAccount).toHaveBeenCalledTimes(1);
    expect(d.navigate).toHaveBeenCalledWith(route);
  });

  test('a failed switch clears the pending route and forgets the user', async () => {
    const d = { ...deps(), switchAccount: jest.fn(() => Promise.reject(new Error('no'))) };
    const handled = new Set<string>();
    const error = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    handleNotificationHandover(mention('user-b'), auth, handled, d);
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledWith('[useNotificationRedirect] Account switch failed:', expect.any(Error));
    expect(getSharedItem(PENDING_NOTIFICATION_ROUTE)).toBeUndefined();
    expect(handled.has('user-b')).toBe(false);
    error.mockRestore();
  });

  test('a malformed parameter is cleared and nothing opens', () => {
    const d = deps();
    handleNotificationHandover('%7Bbroken', auth, new Set(), d);
    expect(d.clearData).toHaveBeenCalled();
    expect(d.navigate).not.toHaveBeenCalled();
  });
});
