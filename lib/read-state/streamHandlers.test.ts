import { QueryClient } from '@tanstack/react-query';

import type { SSEHandlerContext } from '@/lib/notifications-stream';
import { NotificationQueryKeys } from '@/lib/notifications';
import { RoomQueryKeys } from '@/lib/rooms';

import { readStateCoordinator } from './coordinator';
import { READ_STATE_CHANGED } from './realtime';
import { STREAM_HANDLERS } from './streamHandlers';

jest.useFakeTimers();

// The app's stream handlers reach the coordinator of the query cache that heard the event: read-state news is
// debounced and waits for running read-state writes instead of invalidating at once.
test('a read-state event refreshes through the coordinator of its query cache', () => {
  const queryClient = new QueryClient();
  for (const key of [NotificationQueryKeys.unreadCount, RoomQueryKeys.meta('r1')]) queryClient.setQueryData(key, {});
  const context = { queryClient, getActiveWorkspaceId: () => 'ws', getUserId: () => 'u', isCurrentConnection: () => true } as unknown as SSEHandlerContext;
  const handler = STREAM_HANDLERS.flatMap((h) => h.events ?? []).find((e) => e.type === READ_STATE_CHANGED.type)!;
  handler.handle({ v: 1, type: 'event', event_type: READ_STATE_CHANGED.type, payload: { scope: 'channel', channel_id: 'r1', is_read: false } }, context);

  const stale = (key: readonly unknown[]) => queryClient.getQueryState(key)?.isInvalidated === true;
  expect([stale(NotificationQueryKeys.unreadCount), stale(RoomQueryKeys.meta('r1'))]).toEqual([false, false]);
  jest.advanceTimersByTime(300);
  expect(stale(RoomQueryKeys.meta('r1'))).toBe(true);
  jest.advanceTimersByTime(300);
  expect(stale(NotificationQueryKeys.unreadCount)).toBe(true);
  readStateCoordinator(queryClient).cancel();
  queryClient.clear();
});
