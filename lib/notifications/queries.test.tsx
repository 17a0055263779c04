import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import type { ReadStateRefresher } from '@/lib/read-state';

import { deleteNotification, markAllNotificationsAsRead, markNotificationAsRead, markNotificationAsUnread } from './api';
import type { NotificationListData } from './cache';
import { NotificationQueryKeys } from './keys';
import {
  unreadCountsByCategory,
  useDeleteNotification,
  useMarkAllNotificationsAsRead,
  useMarkChannelNotificationsAsRead,
  useMarkNotificationAsRead,
  useMarkNotificationAsUnread,
} from './queries';
import { setNotificationReadStateRefresher } from './readState';
import { ENotificationType, NOTIFICATION_TYPES, type Notification } from './types';
import type { UnreadCountRecord } from './unreadCounts';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));
jest.mock('./api', () => ({
  ...jest.requireActual('./api'),
  markNotificationAsRead: jest.fn(),
  markNotificationAsUnread: jest.fn(),
  markAllNotificationsAsRead: jest.fn(),
  deleteNotification: jest.fn(),
}));

const markRead = markNotificationAsRead as jest.MockedFunction<typeof markNotificationAsRead>;
const markUnread = markNotificationAsUnread as jest.MockedFunction<typeof markNotificationAsUnread>;
const markAll = markAllNotificationsAsRead as jest.MockedFunction<typeof markAllNotificationsAsRead>;
const remove = deleteNotification as jest.MockedFunction<typeof deleteNotification>;

const row = (id: string, type: ENotificationType, extra: Partial<Notification> = {}): Notification => ({
  id,
  type,
  entityId: 'room-1',
  entityType: 'channel',
  workspaceId: 'ws',
  isRead: false,
  readAt: '2026-01-01T00:00:00Z',
  createdAt: '2026-01-01T00:00:00Z',
  meta: {},
  ...extra,
});

const ALL = NotificationQueryKeys.list({ types: NOTIFICATION_TYPES });
const UNREAD = NotificationQueryKeys.list({ types: NOTIFICATION_TYPES, isRead: false });

const COUNT: UnreadCountRecord = {
  unreadCountGlobal: 5,
  unreadByChannel: { 'room-1': 3, other: 2 },
  unreadMsgCountByChannel: { 'room-1': 4 },
  unreadMentionCountByChannel: { 'room-1': 2 },
  unreadDmMsgCount: 0,
  unreadChannelsMsgCount: 4,
  unreadThreadsMsgCount: 0,
  unreadChannelsMentionCount: 2,
  unreadThreadsMentionCount: 0,
  msgCountsComplete: true,
};

let queryClient: QueryClient;
let refresher: { [K in keyof ReadStateRefresher]: jest.Mock };

function pageOf(rows: Notification[]): NotificationListData {
  return { pages: [{ notifications: rows, nextCursor: null }], pageParams: [null] };
}

function seed() {
  const rows = [
    row('mention', ENotificationType.Mention),
    row('reply', ENotificationType.ThreadReply, { meta: { unreadCount: 3 } }),
    row('old', ENotificationType.Reaction, { isRead: true, readAt: null }),
  ];
  queryClient.setQueryData(ALL, pageOf(rows));
  queryClient.setQueryData(UNREAD, pageOf(rows.filter((r) => !r.isRead)));
  queryClient.setQueryData(NotificationQueryKeys.unreadCount, COUNT);
}

const rows = (key: readonly unknown[]) => queryClient.getQueryData<NotificationListData>(key)!.pages.flatMap((p) => p.notifications);
const find = (key: readonly unknown[], id: string) => rows(key).find((r) => r.id === id);
const ids = (key: readonly unknown[]) => rows(key).map((r) => r.id);

const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;

beforeEach(() => {
  queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
  refresher = {
    scheduleNotificationsRefresh: jest.fn(),
    scheduleNotificationListRefresh: jest.fn(),
    scheduleUnreadCountReconcile: jest.fn(),
    scheduleUnreadRoomListRefresh: jest.fn(),
    scheduleRoomMetaRefresh: jest.fn(),
    scheduleRepliesLayoutRefresh: jest.fn(),
    dropRoomFromUnreadLists: jest.fn(() => Promise.resolve()),
  };
  setNotificationReadStateRefresher(() => refresher);
  seed();
});

afterEach(() => {
  setNotificationReadStateRefresher(undefined);
  queryClient.clear();
  jest.resetAllMocks();
});

describe('marking one notification read', () => {
  test('it leaves the Unread list and stays, read, in All; a grouped row loses its count', async () => {
    markRead.mockImplementation(async (id) => ({ notificationId: id }));
    const mention = renderHook(() => useMarkNotificationAsRead('mention', find(ALL, 'mention')), { wrapper });
    await act(() => mention.result.current.mutateAsync());
    expect(ids(UNREAD)).toEqual(['reply']);
    expect(find(ALL, 'mention')).toMatchObject({ isRead: true, readAt: null });
    expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalled();
    expect(refresher.scheduleNotificationListRefresh).toHaveBeenCalled();
    // A mention in a room also refreshes the unread room lists.
    expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalledTimes(1);

    const reply = renderHook(() => useMarkNotificationAsRead('reply', find(ALL, 'reply')), { wrapper });
    await act(() => reply.result.current.mutateAsync());
    expect(find(ALL, 'reply')).toMatchObject({ isRead: true, meta: { unreadCount: 0 } });
    expect(ids(UNREAD)).toEqual([]);
    expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalledTimes(1);
  });

  test('a refused mark changes no list, and still reconciles', async () => {
    markRead.mockRejectedValue(new Error('nope'));
    const { result } = renderHook(() => useMarkNotificationAsRead('mention'), { wrapper });
    await act(() => result.current.mutateAsync().catch(() => undefined));
    expect(ids(UNREAD)).toEqual(['mention', 'reply']);
    expect(find(ALL, 'mention')).toMatchObject({ isRead: false });
    expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalled();
    // Without the record the room lists are refreshed too.
    expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalled();
  });

  test('marks of one notification run one after another', async () => {
    const answers: (() => void)[] = [];
    markRead.mockImplementation((id) => new Promise((resolve) => answers.push(() => resolve({ notificationId: id }))));
    const { result } = renderHook(() => useMarkNotificationAsRead('mention'), { wrapper });
    act(() => {
      result.current.mutate();
      result.current.mutate();
    });
    await waitFor(() => expect(markRead).toHaveBeenCalledTimes(1));
    await act(async () => answers[0]());
    await waitFor(() => expect(markRead).toHaveBeenCalledTimes(2));
    await act(async () => answers[1]());
  });
});

test('marking one unread: lists show it unread, a grouped row takes the count, the Unread list gains nothing', async () => {
  queryClient.setQueryData(UNREAD, pageOf([]));
  markUnread.mockResolvedValue({ notificationId: 'reply', unreadCount: 7 });
  queryClient.setQueryData(ALL, pageOf([row('reply', ENotificationType.ThreadReply, { isRead: true, meta: { unreadCount: 0 } })]));
  const { result } = renderHook(() => useMarkNotificationAsUnread('reply'), { wrapper });
  await act(() => result.current.mutateAsync());
  expect(find(ALL, 'reply')).toMatchObject({ isRead: false, readAt: null, meta: { unreadCount: 7 } });
  expect(ids(UNREAD)).toEqual([]);
  expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalled();
  expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalled();
});

describe('marking all read', () => {
  test('counts and lists show it at once', async () => {
    let finish!: () => void;
    markAll.mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
    const { result } = renderHook(() => useMarkAllNotificationsAsRead(), { wrapper });
    act(() => result.current.mutate());
    await waitFor(() => expect(ids(UNREAD)).toEqual([]));
    expect(rows(ALL).every((r) => r.isRead)).toBe(true);
    expect(queryClient.getQueryData(NotificationQueryKeys.unreadCount)).toMatchObject({ unreadCountGlobal: 0, unreadByChannel: {} });
    await act(async () => finish());
    await waitFor(() => expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalled());
  });

  test('a refusal puts back the counts and the lists', async () => {
    markAll.mockRejectedValue(new Error('nope'));
    const { result } = renderHook(() => useMarkAllNotificationsAsRead(), { wrapper });
    await act(() => result.current.mutateAsync().catch(() => undefined));
    expect(ids(UNREAD)).toEqual(['mention', 'reply']);
    expect(find(ALL, 'mention')?.isRead).toBe(false);
    expect(queryClient.getQueryData(NotificationQueryKeys.unreadCount)).toEqual(COUNT);
    expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalled();
  });
});

describe("marking one room's notifications read", () => {
  test('the room leaves the count at once and the unread room lists before and after', async () => {
    let finish!: () => void;
    markAll.mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
    const { result } = renderHook(() => useMarkChannelNotificationsAsRead('room-1', 'CHANNEL'), { wrapper });
    act(() => result.current.mutate());
    await waitFor(() =>
      expect(queryClient.getQueryData(NotificationQueryKeys.unreadCount)).toMatchObject({
        unreadCountGlobal: 2,
        unreadByChannel: { other: 2 },
        unreadMentionCountByChannel: {},
        unreadChannelsMentionCount: 0,
      }),
    );
    expect(markAll).toHaveBeenCalledWith('room-1');
    expect(refresher.dropRoomFromUnreadLists).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    await waitFor(() => expect(refresher.scheduleUnreadCountReconcile).toHaveBeenCalledWith('room-1'));
    expect(refresher.dropRoomFromUnreadLists).toHaveBeenCalledTimes(2);
    expect(refresher.dropRoomFromUnreadLists).toHaveBeenCalledWith('room-1', 'mentions_or_messages');
  });

  test('a refusal puts the count back and refreshes the unread room lists', async () => {
    markAll.mockRejectedValue(new Error('nope'));
    const { result } = renderHook(() => useMarkChannelNotificationsAsRead('room-1', 'THREAD'), { wrapper });
    await act(() => result.current.mutateAsync().catch(() => undefined));
    expect(queryClient.getQueryData(NotificationQueryKeys.unreadCount)).toEqual(COUNT);
    expect(refresher.scheduleUnreadRoomListRefresh).toHaveBeenCalled();
    expect(refresher.scheduleNotificationListRefresh).toHaveBeenCalled();
  });
});

test('a delete makes every notification query stale once it is done, and none when it fails', async () => {
  const stale = () => [ALL, UNREAD, NotificationQueryKeys.unreadCount].map((key) => queryClient.getQueryState(key)?.isInvalidated);
  const { result } = renderHook(() => useDeleteNotification(), { wrapper });
  remove.mockRejectedValueOnce(new Error('nope'));
  await act(() => result.current.mutateAsync('old').catch(() => undefined));
  expect(stale()).toEqual([false, false, false]);
  remove.mockResolvedValueOnce(undefined);
  await act(() => result.current.mutateAsync('old'));
  expect(remove).toHaveBeenLastCalledWith('old');
  expect(stale()).toEqual([true, true, true]);
});

test.each<[string, UnreadCountRecord | undefined, object]>([
  ['nothing known', undefined, { home: false, threads: false, channels: false, dms: false, isIncomplete: false }],
  ['a thread mention', { unreadThreadsMentionCount: 1 }, { home: true, threads: true, channels: false, dms: false }],
  ['channel messages', { unreadChannelsMsgCount: 2 }, { home: true, channels: true }],
  ['direct messages, partial counts', { unreadDmMsgCount: 1, msgCountsComplete: false }, { home: true, dms: true, isIncomplete: true }],
])('unread categories: %s', (_what, record, categories) => {
  expect(unreadCountsByCategory(record)).toMatchObject(categories);
});
