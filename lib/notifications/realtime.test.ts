import { InfiniteQueryObserver, QueryClient, QueryObserver } from '@tanstack/react-query';

import type { SSEHandlerContext } from '@/lib/notifications-stream';
import { readStateCoordinator, STREAM_HANDLERS } from '@/lib/read-state';

import { NotificationQueryKeys } from './keys';
import { NOTIFICATION_NEW } from './realtime';
import { NOTIFICATION_TYPES } from './types';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

jest.useFakeTimers();

// New notifications keep arriving every 200 ms: the debounce alone would never fire, the maximum waits make the
// list refetch by 1500 ms and the unread count by 2000 ms.
test('a steady stream of new notifications refetches the list within 1500 ms and the count within 2000 ms', async () => {
  const queryClient = new QueryClient();
  const listFetch = jest.fn(async () => ({ notifications: [], nextCursor: null }));
  const countFetch = jest.fn(async () => ({ unreadCountGlobal: 1 }));
  const list = new InfiniteQueryObserver(queryClient, {
    queryKey: NotificationQueryKeys.list({ types: NOTIFICATION_TYPES }),
    queryFn: listFetch,
    initialPageParam: null,
    getNextPageParam: () => undefined,
    staleTime: 30000,
  });
  const count = new QueryObserver(queryClient, { queryKey: NotificationQueryKeys.unreadCount, queryFn: countFetch, staleTime: 300000 });
  const stop = [list.subscribe(() => undefined), count.subscribe(() => undefined)];
  await jest.advanceTimersByTimeAsync(0);
  expect([listFetch.mock.calls.length, countFetch.mock.calls.length]).toEqual([1, 1]);

  const handler = STREAM_HANDLERS.flatMap((h) => h.events ?? []).find((e) => e.type === NOTIFICATION_NEW.type)!;
  const context = { queryClient, getActiveWorkspaceId: () => 'ws', getUserId: () => 'u', isCurrentConnection: () => true } as unknown as SSEHandlerContext;
  let elapsed = 0;
  const listAt: number[] = [];
  const countAt: number[] = [];
  listFetch.mockImplementation(async () => {
    listAt.push(elapsed);
    return { notifications: [], nextCursor: null };
  });
  countFetch.mockImplementation(async () => {
    countAt.push(elapsed);
    return { unreadCountGlobal: 2 };
  });
  for (let i = 0; elapsed < 2200; i += 1) {
    handler.handle({ v: 1, type: 'event', event_type: NOTIFICATION_NEW.type, payload: { notification: { id: `n${i}`, type: 'MENTION' } } }, context);
    await jest.advanceTimersByTimeAsync(200);
    elapsed += 200;
  }
  expect(listAt[0]).toBeLessThanOrEqual(1500);
  expect(countAt[0]).toBeLessThanOrEqual(2000);
  // Not before the debounce: nothing is fetched on the first event itself.
  expect(listAt[0]).toBeGreaterThanOrEqual(300);

  stop.forEach((unsubscribe) => unsubscribe());
  readStateCoordinator(queryClient).cancel();
  queryClient.clear();
});
