import React from 'react';
import { renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { showErrorToast } from '@/components/kit/toastStore';
import { FetchError } from '@/lib/api';
import { markChannelNotificationsAsRead } from '@/lib/read-state';
import { markRoomDeparture } from '@/lib/rooms';

import { getLastOpenedRoom, setLastOpenedRoom } from './lastOpenedRoom';
import { useRoomAccessLoss } from './useRoomAccessLoss';

const mockReplace = jest.fn();
jest.mock('expo-router', () => ({ useRouter: () => ({ replace: mockReplace }) }));
jest.mock('@/components/kit/toastStore', () => ({ showErrorToast: jest.fn() }));
jest.mock('@/lib/read-state', () => ({ markChannelNotificationsAsRead: jest.fn() }));

const toast = showErrorToast as jest.MockedFunction<typeof showErrorToast>;
const markRead = markChannelNotificationsAsRead as jest.MockedFunction<typeof markChannelNotificationsAsRead>;

describe('leaving a room that is gone', () => {
  let queryClient: QueryClient;
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;

  beforeEach(() => {
    queryClient = new QueryClient();
    mockReplace.mockReset();
    toast.mockReset();
    markRead.mockReset().mockResolvedValue(undefined);
    jest.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  const gone = new FetchError('HTTP 404', { statusCode: 404 });

  test('reports once, forgets the room and replaces the route with the fallback', () => {
    setLastOpenedRoom('home', 'r1');
    queryClient.setQueryData(['room', 'room', 'r1', 'meta'], { id: 'r1' });
    queryClient.setQueryData(['messages', 'messages', 'r1', 'root'], { pages: [] });
    queryClient.setQueryData(['room', 'room', 'other', 'meta'], { id: 'other' });
    const view = renderHook((props: { error: unknown }) => useRoomAccessLoss('r1', props.error, '/h?tab=dms'), { wrapper, initialProps: { error: gone as unknown } });
    view.rerender({ error: new FetchError('HTTP 403', { statusCode: 403 }) });
    view.rerender({ error: gone });
    expect(toast).toHaveBeenCalledTimes(1);
    expect(toast).toHaveBeenCalledWith('Access denied', 'This conversation may have been deleted or you no longer have access');
    expect(mockReplace.mock.calls).toEqual([['/h?tab=dms']]);
    expect(markRead).toHaveBeenCalledTimes(1);
    expect(getLastOpenedRoom('home')).toBeUndefined();
    expect(queryClient.getQueryData(['room', 'room', 'r1', 'meta'])).toBeUndefined();
    expect(queryClient.getQueryData(['messages', 'messages', 'r1', 'root'])).toBeUndefined();
    expect(queryClient.getQueryData(['room', 'room', 'other', 'meta'])).toEqual({ id: 'other' });
  });

  test('a room the user is deleting or leaving is forgotten without a toast or a navigation', () => {
    const end = markRoomDeparture('r2');
    renderHook(() => useRoomAccessLoss('r2', gone, '/h'), { wrapper });
    end();
    expect(toast).not.toHaveBeenCalled();
    expect(mockReplace).not.toHaveBeenCalled();
    expect(markRead).toHaveBeenCalledTimes(1);
  });

  test.each([new FetchError('HTTP 500', { statusCode: 500 }), new FetchError('offline', { isNetworkError: true }), null])('other failures stay: %p', (error) => {
    renderHook(() => useRoomAccessLoss('r3', error, '/h'), { wrapper });
    expect(toast).not.toHaveBeenCalled();
    expect(mockReplace).not.toHaveBeenCalled();
    expect(markRead).not.toHaveBeenCalled();
  });
});
