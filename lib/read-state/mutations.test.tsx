import React from 'react';
import { act, render, renderHook, waitFor } from '@testing-library/react';
import { focusManager, QueryClient, QueryClientProvider } from '@tanstack/react-query';

import type { Message } from '@/lib/messages';
import { NotificationQueryKeys } from '@/lib/notifications';
import { RoomQueryKeys, UNREAD_FILTER, markChannelUnread, markThreadUnread, updateLastReadMessageId, updateLastReadThreadReply } from '@/lib/rooms';

import { readStateCoordinator } from './coordinator';
import {
  MARK_CHANNEL_UNREAD_OUTSIDE_LIST,
  MARK_THREAD_UNREAD_OUTSIDE_LIST,
  RESTORE_IN_PROGRESS_ROOM,
  useMarkChannelUnread,
  useMarkThreadUnread,
  useUpdateLastReadChannelMessage,
  useUpdateLastReadThreadReply,
} from './mutations';
import { UnreadVisitProvider } from './unreadVisit';
import { useReadMarker } from './useReadMarker';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));
jest.mock('@/lib/rooms/api', () => ({
  ...jest.requireActual('@/lib/rooms/api'),
  updateLastReadMessageId: jest.fn(),
  markChannelUnread: jest.fn(),
  updateLastReadThreadReply: jest.fn(),
  markThreadUnread: jest.fn(),
}));

const writeRead = updateLastReadMessageId as jest.MockedFunction<typeof updateLastReadMessageId>;
const writeUnread = markChannelUnread as jest.MockedFunction<typeof markChannelUnread>;
const writeThreadRead = updateLastReadThreadReply as jest.MockedFunction<typeof updateLastReadThreadReply>;
const writeThreadUnread = markThreadUnread as jest.MockedFunction<typeof markThreadUnread>;

const id = (n: number) => `0190a000-${n.toString(16).padStart(4, '0')}-7000-8000-000000000000`;
const message = (n: number): Message => ({ id: id(n), role: 'user', content: [], timestamp: '2026-01-01T00:00:00Z' }) as unknown as Message;

const ROOM = 'r1';
const allList = RoomQueryKeys.channelList('ws', 'all', 'all');
const unreadList = RoomQueryKeys.channelList('ws', 'all', UNREAD_FILTER);
const COUNTS = {
  unreadCountGlobal: 3,
  unreadByChannel: { [ROOM]: 2, r2: 1 },
  unreadMsgCountByChannel: { [ROOM]: 2, r2: 1 },
  unreadMentionCountByChannel: {},
  unreadDmMsgCount: 3,
  msgCountsComplete: true,
};
const listOf = (...rooms: object[]) => ({ pages: [{ rooms }], pageParams: [null] });

let queryClient: QueryClient;

function wrapper({ children }: { children: React.ReactNode }) {
  return <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

beforeEach(() => {
  jest.useFakeTimers();
  writeRead.mockReset();
  writeUnread.mockReset();
  writeThreadRead.mockReset();
  writeThreadUnread.mockReset();
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity }, mutations: { retry: false } } });
  queryClient.setQueryData(NotificationQueryKeys.unreadCount, COUNTS);
  queryClient.setQueryData(allList, listOf({ id: ROOM, lastReadMessageId: id(1) }, { id: 'r2', lastReadMessageId: null }));
  queryClient.setQueryData(unreadList, listOf({ id: ROOM }, { id: 'r2' }));
  queryClient.setQueryData(RoomQueryKeys.meta(ROOM), { id: ROOM, type: 'DM', isMember: true, lastReadMessageId: id(1) });
  focusManager.setFocused(true);
  jest.spyOn(document, 'hasFocus').mockReturnValue(true);
});
afterEach(() => {
  readStateCoordinator(queryClient).cancel();
  queryClient.clear();
  jest.useRealTimers();
  jest.restoreAllMocks();
});

describe('the room read write', () => {
  test('is optimistic, and a failure restores the unread count, the list rows and the meta', async () => {
    const request = deferred<void>();
    writeRead.mockReturnValue(request.promise);
    const { result } = renderHook(() => useUpdateLastReadChannelMessage(ROOM, 'DM'), { wrapper });
    act(() => result.current.mutate(id(5)));

    await waitFor(() => expect(writeRead).toHaveBeenCalledWith(ROOM, id(5)));
    expect(queryClient.getQueryData(NotificationQueryKeys.unreadCount)).toMatchObject({
      unreadCountGlobal: 1,
      unreadByChannel: { r2: 1 },
      unreadMsgCountByChannel: { r2: 1 },
      unreadDmMsgCount: 1,
    });
    expect(queryClient.getQueryData(allList)).toEqual(listOf({ id: ROOM, lastReadMessageId: id(5) }, { id: 'r2', lastReadMessageId: null }));
    expect(queryClient.getQueryData(unreadList)).toEqual(listOf({ id: 'r2' }));
    expect(queryClient.getQueryData(RoomQueryKeys.meta(ROOM))).toMatchObject({ lastReadMessageId: id(5) });

    await act(async () => request.reject(new Error('offline')));
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(queryClient.getQueryData(NotificationQueryKeys.unreadCount)).toEqual(COUNTS);
    expect(queryClient.getQueryData(allList)).toEqual(listOf({ id: ROOM, lastReadMessageId: id(1) }, { id: 'r2', lastReadMessageId: null }));
    expect(queryClient.getQueryData(RoomQueryKeys.meta(ROOM))).toMatchObject({ lastReadMessageId: id(1) });
    // The unread list the room left is fetched again.
    act(() => jest.advanceTimersByTime(200));
    expect(queryClient.getQueryState(unreadList)?.isInvalidated).toBe(true);
  });
});

describe('the thread read write', () => {
  const layout = (lastRead: string | null) => ({
    pages: [{ threads: [{ replyRootId: 'root', channelId: ROOM, rootMessage: message(1), latestMessages: [], replyMembership: { lastReadMessageId: lastRead } }] }],
    pageParams: [null],
  });

  test('sets the thread position at once and puts the layout back when the write fails', async () => {
    const request = deferred<void>();
    writeThreadRead.mockReturnValue(request.promise);
    queryClient.setQueryData(RoomQueryKeys.repliesLayout, layout(id(1)));
    const { result } = renderHook(() => useUpdateLastReadThreadReply(ROOM, 'root'), { wrapper });
    act(() => result.current.mutate(id(4)));
    await waitFor(() => expect(writeThreadRead).toHaveBeenCalledWith(ROOM, 'root', id(4)));
    expect(queryClient.getQueryData(RoomQueryKeys.repliesLayout)).toEqual(layout(id(4)));
    await act(async () => request.reject(new Error('offline')));
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(queryClient.getQueryData(RoomQueryKeys.repliesLayout)).toEqual(layout(id(1)));
  });

  test('without a thread it writes nothing', async () => {
    const { result } = renderHook(() => useUpdateLastReadThreadReply(ROOM, null), { wrapper });
    await act(async () => result.current.mutate(id(4)));
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(writeThreadRead).not.toHaveBeenCalled();
  });

  test('marking a thread unread outside its message list is refused', async () => {
    const visit = { roomId: ROOM, beginRestore: () => true, abandonRestore: jest.fn(), commitRestore: jest.fn() };
    const { result } = renderHook(() => useMarkThreadUnread(ROOM, 'root'), {
      wrapper: ({ children }) => (
        <QueryClientProvider client={queryClient}>
          <UnreadVisitProvider value={visit}>{children}</UnreadVisitProvider>
        </QueryClientProvider>
      ),
    });
    await act(async () => result.current.mutate(id(2)));
    await waitFor(() => expect(result.current.error?.message).toBe(MARK_THREAD_UNREAD_OUTSIDE_LIST));
    expect(writeThreadUnread).not.toHaveBeenCalled();
  });
});

describe('the read marker', () => {
  const setup = (messages: Message[], hasNewer = false) =>
    renderHook(
      ({ list, newer }) => {
        const marker = useReadMarker({ roomId: ROOM, messages: list, isLoading: false, hasNewer: newer });
        return { marker };
      },
      { wrapper, initialProps: { list: messages, newer: hasNewer } },
    );

  test('writes the newest id 1000 ms after the last change, keeping the initial position', async () => {
    writeRead.mockResolvedValue(undefined);
    const { result, rerender } = setup([message(1), message(2)]);
    expect(result.current.marker.initialLastReadMessageId).toBe(id(1));
    act(() => jest.advanceTimersByTime(900));
    rerender({ list: [message(1), message(2), message(3)], newer: false });
    act(() => jest.advanceTimersByTime(999));
    expect(writeRead).not.toHaveBeenCalled();
    await act(async () => jest.advanceTimersByTime(1));
    expect(writeRead).toHaveBeenCalledTimes(1);
    expect(writeRead).toHaveBeenCalledWith(ROOM, id(3));
    // Its own write does not move the divider.
    expect(result.current.marker.initialLastReadMessageId).toBe(id(1));
  });

  test('writes nothing while the window is not focused, and writes once it is', async () => {
    writeRead.mockResolvedValue(undefined);
    (document.hasFocus as jest.Mock).mockReturnValue(false);
    setup([message(1), message(2)]);
    act(() => jest.advanceTimersByTime(5000));
    expect(writeRead).not.toHaveBeenCalled();
    (document.hasFocus as jest.Mock).mockReturnValue(true);
    act(() => window.dispatchEvent(new Event('focus')));
    await act(async () => jest.advanceTimersByTime(1000));
    expect(writeRead).toHaveBeenCalledWith(ROOM, id(2));
  });

  test('writes nothing while the list holds a stretch further back than the newest messages', async () => {
    writeRead.mockResolvedValue(undefined);
    const { rerender } = setup([message(1), message(2)], true);
    act(() => jest.advanceTimersByTime(5000));
    expect(writeRead).not.toHaveBeenCalled();
    rerender({ list: [message(1), message(2), message(3)], newer: false });
    await act(async () => jest.advanceTimersByTime(1000));
    expect(writeRead).toHaveBeenCalledWith(ROOM, id(3));
  });

  test('a position moved back by someone else becomes the initial one and stops automatic writing', async () => {
    writeRead.mockResolvedValue(undefined);
    const { result, rerender } = setup([message(1), message(2), message(3)]);
    act(() => {
      queryClient.setQueryData(RoomQueryKeys.meta(ROOM), { id: ROOM, type: 'DM', isMember: true, lastReadMessageId: null });
      // The cache tells its observers on the next tick.
      jest.advanceTimersByTime(0);
    });
    expect(result.current.marker.initialLastReadMessageId).toBeNull();
    rerender({ list: [message(1), message(2), message(3), message(4)], newer: false });
    act(() => jest.advanceTimersByTime(5000));
    expect(writeRead).not.toHaveBeenCalled();
  });
});

describe('mark unread', () => {
  test('while an automatic write is pending, the restored position stays', async () => {
    writeRead.mockResolvedValue(undefined);
    const unreadRequest = deferred<{ lastReadMessageId: string }>();
    writeUnread.mockReturnValue(unreadRequest.promise);
    let markUnread!: ReturnType<typeof useMarkChannelUnread>;
    const Host = () => {
      const marker = useReadMarker({ roomId: ROOM, messages: [message(1), message(2), message(3)], isLoading: false });
      return (
        <UnreadVisitProvider value={{ roomId: ROOM, ...marker }}>
          <Action />
          <Initial value={marker.initialLastReadMessageId} />
        </UnreadVisitProvider>
      );
    };
    let initial: string | null | undefined;
    const Initial = ({ value }: { value: string | null | undefined }) => ((initial = value), null);
    const Action = () => ((markUnread = useMarkChannelUnread(ROOM)), null);
    render(<Host />, { wrapper });

    act(() => jest.advanceTimersByTime(600));
    await act(async () => markUnread.mutate(id(2)));
    // The automatic write was due while the request ran.
    act(() => jest.advanceTimersByTime(1000));
    expect(writeRead).not.toHaveBeenCalled();
    await act(async () => unreadRequest.resolve({ lastReadMessageId: id(1) }));
    await waitFor(() => expect(markUnread.isSuccess).toBe(true));
    act(() => jest.advanceTimersByTime(5000));
    expect(writeRead).not.toHaveBeenCalled();
    expect(writeUnread).toHaveBeenCalledWith(ROOM, id(2));
    expect(queryClient.getQueryData(RoomQueryKeys.meta(ROOM))).toMatchObject({ lastReadMessageId: id(1) });
    expect(initial).toBe(id(1));
  });

  test.each([
    ['outside a message list', false, MARK_CHANNEL_UNREAD_OUTSIDE_LIST],
    ['while another restore is pending', true, RESTORE_IN_PROGRESS_ROOM],
  ])('is refused %s', async (_case, inList, text) => {
    const visit = { roomId: ROOM, beginRestore: () => false, abandonRestore: jest.fn(), commitRestore: jest.fn() };
    const { result } = renderHook(() => useMarkChannelUnread(ROOM), {
      wrapper: ({ children }) => (
        <QueryClientProvider client={queryClient}>
          <UnreadVisitProvider value={inList ? visit : null}>{children}</UnreadVisitProvider>
        </QueryClientProvider>
      ),
    });
    await act(async () => result.current.mutate(id(2)));
    await waitFor(() => expect(result.current.error?.message).toBe(text));
    expect(writeUnread).not.toHaveBeenCalled();
    expect(visit.abandonRestore).not.toHaveBeenCalled();
  });
});
