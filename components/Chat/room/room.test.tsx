import React from 'react';
import { act, renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { FetchError } from '@/lib/api';
import { NotificationQueryKeys } from '@/lib/notifications';
import { markChannelNotificationsAsRead, useAppFocused } from '@/lib/read-state';
import { EHomeTab, ERoomMain, ERoomTab } from '@/lib/routes';

import { roomBackTarget } from '../header/backTarget';
import { routeAfterLeaving } from '../room-dialogs/afterDeparture';

import { clearLastOpenedRoom, getLastOpenedRoom, setLastOpenedRoom } from './lastOpenedRoom';
import { threadOfRoute } from './roomKind';
import { accessLossStatus } from './useRoomAccessLoss';
import { MARK_ROOM_READ_DELAY_MS, useMarkRoomReadOnShow } from './useMarkRoomReadOnShow';

jest.mock('@/lib/read-state', () => ({
  ...jest.requireActual('@/lib/read-state'),
  markChannelNotificationsAsRead: jest.fn(),
  useAppFocused: jest.fn(),
}));

const markRead = markChannelNotificationsAsRead as jest.MockedFunction<typeof markChannelNotificationsAsRead>;
const appFocused = useAppFocused as jest.MockedFunction<typeof useAppFocused>;

describe('marking a shown room read', () => {
  let queryClient: QueryClient;
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;

  beforeEach(() => {
    jest.useFakeTimers();
    queryClient = new QueryClient();
    markRead.mockReset().mockResolvedValue(undefined);
    appFocused.mockReturnValue(true);
  });
  afterEach(() => {
    act(() => queryClient.clear());
    jest.useRealTimers();
  });

  const show = (roomId: string, meta: { isMember?: boolean; type?: string } | undefined) =>
    renderHook((props: { roomId: string; meta: typeof meta }) => useMarkRoomReadOnShow(props.roomId, props.meta), { wrapper, initialProps: { roomId, meta } });

  test('1000 ms after a member sees it, once per visit', () => {
    const view = show('r1', { isMember: true, type: 'CHANNEL' });
    act(() => jest.advanceTimersByTime(MARK_ROOM_READ_DELAY_MS - 1));
    expect(markRead).not.toHaveBeenCalled();
    act(() => jest.advanceTimersByTime(1));
    expect(markRead).toHaveBeenCalledTimes(1);
    expect(markRead.mock.calls[0].slice(1)).toEqual(['r1', 'CHANNEL']);
    view.rerender({ roomId: 'r1', meta: { isMember: true, type: 'CHANNEL' } });
    act(() => jest.advanceTimersByTime(5 * MARK_ROOM_READ_DELAY_MS));
    expect(markRead).toHaveBeenCalledTimes(1);
    view.rerender({ roomId: 'r2', meta: { isMember: true, type: 'DM' } });
    act(() => jest.advanceTimersByTime(MARK_ROOM_READ_DELAY_MS));
    expect(markRead.mock.calls.map((call) => call[1])).toEqual(['r1', 'r2']);
  });

  test.each<[string, { isMember?: boolean } | undefined, boolean, Record<string, number> | null]>([
    ['the meta is still loading', undefined, true, null],
    ['the user is not a member', { isMember: false }, true, null],
    ['the app is in the background', { isMember: true }, false, null],
    ['the known count has nothing for the room', { isMember: true }, true, { other: 3 }],
  ])('nothing while %s', (_, meta, focused, byChannel) => {
    appFocused.mockReturnValue(focused);
    if (byChannel) queryClient.setQueryData(NotificationQueryKeys.unreadCount, { unreadByChannel: byChannel });
    show('r1', meta);
    act(() => jest.advanceTimersByTime(10 * MARK_ROOM_READ_DELAY_MS));
    expect(markRead).not.toHaveBeenCalled();
  });

  test('a known count with unread notifications for the room marks it', () => {
    queryClient.setQueryData(NotificationQueryKeys.unreadCount, { unreadByChannel: { r1: 2 } });
    show('r1', { isMember: true });
    act(() => jest.advanceTimersByTime(MARK_ROOM_READ_DELAY_MS));
    expect(markRead).toHaveBeenCalledTimes(1);
  });

  test('a failure stops further tries until the app loses focus', async () => {
    markRead.mockRejectedValue(new Error('offline'));
    const view = show('r1', { isMember: true });
    await act(async () => {
      jest.advanceTimersByTime(MARK_ROOM_READ_DELAY_MS);
    });
    view.rerender({ roomId: 'r1', meta: { isMember: true, type: 'CHANNEL' } });
    act(() => jest.advanceTimersByTime(5 * MARK_ROOM_READ_DELAY_MS));
    expect(markRead).toHaveBeenCalledTimes(1);
    appFocused.mockReturnValue(false);
    view.rerender({ roomId: 'r1', meta: { isMember: true } });
    appFocused.mockReturnValue(true);
    view.rerender({ roomId: 'r1', meta: { isMember: true } });
    act(() => jest.advanceTimersByTime(MARK_ROOM_READ_DELAY_MS));
    expect(markRead).toHaveBeenCalledTimes(2);
  });
});

describe('room view rules', () => {
  test.each<[unknown, 403 | 404 | undefined]>([
    [new FetchError('HTTP 404', { statusCode: 404 }), 404],
    [new FetchError('HTTP 403', { statusCode: 403 }), 403],
    [new FetchError('HTTP 500', { statusCode: 500 }), undefined],
    [new FetchError('offline', { isNetworkError: true }), undefined],
    [new Error('404'), undefined],
    [null, undefined],
  ])('access is lost for %p: %p', (error, expected) => {
    expect(accessLossStatus(error)).toBe(expected);
  });

  test.each([
    [ERoomMain.Replies, 't1', 't1'],
    [ERoomMain.Sessions, 't1', 't1'],
    [ERoomMain.Channel, 't1', null],
    [ERoomMain.Replies, null, null],
    [null, 't1', null],
  ])('main %s with root %s opens the thread %s', (main, threadRootId, expected) => {
    expect(threadOfRoute({ main, threadRootId })).toBe(expected);
  });

  test.each([
    [ERoomTab.Home, { returnTo: '/n/drafts', tab: null }, '/h/x', '/n/drafts'],
    [ERoomTab.Activities, { returnTo: null, tab: null }, '/n/replies/r/x', '/n/replies'],
    [ERoomTab.Home, { returnTo: null, tab: null }, '/b/bk/r/x', '/b'],
    [ERoomTab.Activities, { returnTo: null, tab: null }, '/n/r/x', '/n'],
    [ERoomTab.Live, { returnTo: null, tab: null }, '/live/x', '/live'],
  ])('Back from tab %s (%j) at %s goes to %s', (tab, params, pathname, expected) => {
    expect(roomBackTarget(tab, params, pathname)).toBe(expected);
  });

  test('Back on the home tab returns to the scope it came from, all threads without one', () => {
    const scopeOf = (route: string) => new URLSearchParams(route.split('?')[1]).get('tab');
    expect(scopeOf(roomBackTarget(ERoomTab.Home, { returnTo: null, tab: EHomeTab.Dms }, '/h/x'))).toBe('dms');
    expect(scopeOf(roomBackTarget(ERoomTab.Home, { returnTo: null, tab: null }, '/h/x'))).toBe('threads');
  });

  test.each([
    ['live', 'home', '/live', null],
    ['direct_message', 'channels', '/h?', 'dms'],
    ['channel', 'channels', '/h?', 'channels'],
    ['thread', 'bogus', '/h?', 'home'],
  ])('leaving a %s from scope %s goes to %s', (type, scope, prefix, tab) => {
    const route = routeAfterLeaving(type, scope);
    expect(route.startsWith(prefix)).toBe(true);
    if (tab) expect(new URLSearchParams(route.split('?')[1]).get('tab')).toBe(tab);
  });

  test('the last opened room is kept per home scope and forgotten per scope or everywhere', () => {
    setLastOpenedRoom(EHomeTab.Dms, 'd1');
    setLastOpenedRoom(null, 'c1');
    setLastOpenedRoom(EHomeTab.Channels, 'c1');
    expect([getLastOpenedRoom(EHomeTab.Dms), getLastOpenedRoom(EHomeTab.Home), getLastOpenedRoom(EHomeTab.Channels)]).toEqual(['d1', 'c1', 'c1']);
    clearLastOpenedRoom('c1', EHomeTab.Channels);
    expect([getLastOpenedRoom(EHomeTab.Home), getLastOpenedRoom(EHomeTab.Channels)]).toEqual(['c1', undefined]);
    clearLastOpenedRoom('c1');
    clearLastOpenedRoom('d1');
    expect([getLastOpenedRoom(EHomeTab.Home), getLastOpenedRoom(EHomeTab.Dms)]).toEqual([undefined, undefined]);
  });
});
