import { QueryClient } from '@tanstack/react-query';

import { READ_STATE_MUTATION_KEY, getReadStateRefresher, notificationReadStateScope } from '@/lib/read-state';

import { NOTIFICATION_READ_STATE_MUTATION_KEY, notificationReadStateScopeId, notificationRefresher } from './readState';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

// The notification marks must be seen by the read-state coordinator as its own writes, and refresh through it.
test('the notification hooks write under the read-state key and refresh through the coordinator', () => {
  const queryClient = new QueryClient();
  expect(NOTIFICATION_READ_STATE_MUTATION_KEY).toEqual(READ_STATE_MUTATION_KEY);
  expect(notificationReadStateScopeId('n1')).toBe(notificationReadStateScope('n1'));
  expect(notificationRefresher(queryClient)).toBe(getReadStateRefresher(queryClient));
});
