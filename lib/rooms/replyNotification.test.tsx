import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { clearRoom, getMessage, setMessage, type Message } from '@/lib/messages';

import { RoomQueryKeys } from './keys';
import type { RepliesLayoutData } from './queries';
import { useUpdateReplyNotification } from './replyNotification';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const ROOM = 'room-1';
const ROOT = 'root-1';

interface Pending {
  url: string;
  body: unknown;
  answer(status: number): void;
}
let pending: Pending[] = [];

beforeEach(() => {
  pending = [];
  clearRoom(ROOM);
  (globalThis as { fetch: unknown }).fetch = jest.fn(
    (input: string, init: RequestInit) =>
      new Promise((resolve) => {
        pending.push({
          url: input,
          body: JSON.parse(String(init.body)),
          answer: (status) => resolve({ status, ok: status < 400, text: async () => JSON.stringify(status < 400 ? {} : { error: 'boom' }) }),
        });
      }),
  );
});

function layout(level: string): RepliesLayoutData {
  return {
    pages: [{ threads: [{ replyRootId: ROOT, channelId: ROOM, rootMessage: { id: ROOT } as Message, latestMessages: [], replyMembership: { notificationLevel: level, lastReadMessageId: 'm-9' } }] }],
    pageParams: [null],
  };
}
const layoutLevel = (client: QueryClient) => client.getQueryData<RepliesLayoutData>(RoomQueryKeys.repliesLayout)?.pages[0].threads[0].replyMembership?.notificationLevel;
const rootLevel = () => getMessage(ROOM, ROOT)?.replyMembership?.notificationLevel;

function setup() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  client.setQueryData(RoomQueryKeys.repliesLayout, layout('MUTED'));
  setMessage(ROOM, { id: ROOT, role: 'user', content: [], timestamp: '2024-07-01T10:00:00Z', replyMembership: { notificationLevel: 'MUTED', lastReadMessageId: 'm-9' } });
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const invalidate = jest.spyOn(client, 'invalidateQueries');
  const hook = renderHook(() => useUpdateReplyNotification(ROOM), { wrapper });
  return { client, hook, invalidate };
}

const layoutRefreshes = (spy: jest.SpyInstance) => spy.mock.calls.filter(([filters]) => JSON.stringify(filters?.queryKey) === JSON.stringify(RoomQueryKeys.repliesLayout)).length;

describe('useUpdateReplyNotification', () => {
  it.each([
    ['a success keeps the new level', 200, 'FOLLOWING'],
    ['a service failure puts the old level back', 500, 'MUTED'],
  ])('%s on the root and in the replies layout, and refreshes the layout', async (_name, status, settled) => {
    const { client, hook, invalidate } = setup();
    act(() => hook.result.current.mutate({ replyRootId: ROOT, level: 'FOLLOWING' }));
    await waitFor(() => expect(pending).toHaveLength(1));
    expect(pending[0].url).toBe(`http://api.test/api/v1/channels/${ROOM}/replies/${ROOT}/notification`);
    expect(pending[0].body).toEqual({ notification_level: 'FOLLOWING' });
    // Shown before the service answers; the rest of the membership stays.
    expect(rootLevel()).toBe('FOLLOWING');
    expect(layoutLevel(client)).toBe('FOLLOWING');
    expect(getMessage(ROOM, ROOT)?.replyMembership?.lastReadMessageId).toBe('m-9');

    await act(async () => pending[0].answer(status));
    await waitFor(() => expect(layoutRefreshes(invalidate)).toBe(1));
    expect(rootLevel()).toBe(settled);
    expect(layoutLevel(client)).toBe(settled);
    expect(getMessage(ROOM, ROOT)?.replyMembership?.lastReadMessageId).toBe('m-9');
  });

  it('with a removal delay leaves the layout entry alone and refreshes only once the delay has passed', async () => {
    jest.useFakeTimers();
    try {
      const { client, hook, invalidate } = setup();
      act(() => hook.result.current.mutate({ replyRootId: ROOT, level: 'FOLLOWING', removalDelayMs: 5000 }));
      await waitFor(() => expect(pending).toHaveLength(1));
      expect(rootLevel()).toBe('FOLLOWING');
      expect(layoutLevel(client)).toBe('MUTED');

      await act(async () => pending[0].answer(200));
      await waitFor(() => expect(hook.result.current.isSuccess).toBe(true));
      expect(layoutRefreshes(invalidate)).toBe(0);
      await act(async () => {
        jest.advanceTimersByTime(5000);
      });
      expect(layoutRefreshes(invalidate)).toBe(1);
    } finally {
      jest.useRealTimers();
    }
  });
});
