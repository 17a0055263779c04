import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { channelChatTarget, clearRoom, getMessage, hasMessage, MessageQueryKeys, shareChatTarget } from '@/lib/messages';
import { RoomQueryKeys } from '@/lib/rooms';

import { setShareChatPageFetcher, type ShareChatPageRequest } from './history';
import { HISTORY_WINDOW_PAGES } from './historyWindow';
import { useChatMessages } from './useChatMessages';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

// A room of 120 messages served like the service: pages of `limit` by a cursor that excludes itself.
const id = (n: number) => `0190b7e2-1c3a-7abc-8def-${String(n).padStart(12, '0')}`;
const ROOM = 'aaaaaaaa-0000-4000-8000-000000000001';
let ids: string[] = [];
let requests: URL[] = [];
let meta: Record<string, unknown> = {};
let root: Record<string, unknown> | undefined;

function history(url: URL) {
  const limit = Number(url.searchParams.get('limit'));
  const anchor = url.searchParams.get('anchor_message_id');
  const direction = url.searchParams.get('direction');
  const at = anchor ? ids.indexOf(anchor) : ids.length;
  let from: number;
  let to: number;
  if (direction === 'before') [from, to] = [Math.max(0, at - limit), at];
  else if (direction === 'after') [from, to] = [at + 1, Math.min(ids.length, at + 1 + limit)];
  else [from, to] = [Math.max(0, at - limit / 2), Math.min(ids.length, at + limit / 2)];
  const page = ids.slice(from, to);
  return {
    conversation: {
      messages: page.map((m) => ({ id: m, role: 'user', content: [{ type: 'text', text: m }], timestamp: '2024-07-01T10:00:00Z' })),
      reply_root_message: root,
    },
    next_before_message_id: from > 0 ? page[0] : null,
    next_after_message_id: to < ids.length ? page[page.length - 1] : null,
  };
}

beforeEach(() => {
  ids = Array.from({ length: 120 }, (_, i) => id(i + 1));
  requests = [];
  meta = { id: ROOM, member_count: 3, workspace_id: 'ws', name: 'general' };
  root = undefined;
  clearRoom(ROOM);
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
    const url = new URL(input);
    requests.push(url);
    const body = url.pathname.endsWith('/meta') ? { meta } : history(url);
    return { status: 200, ok: true, text: async () => JSON.stringify(body) };
  });
});

function render(options: { threadRootId?: string; anchorMessageId?: string } = {}, client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  const target = channelChatTarget(ROOM);
  const hook = renderHook(() => useChatMessages({ target, ...options }), {
    wrapper: ({ children }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>,
  });
  return { ...hook, client };
}

const historyRequests = () => requests.filter((u) => u.pathname.endsWith('/history'));

describe('useChatMessages', () => {
  it('waits for the replies setting, then loads the newest 50 with the room’s replies view', async () => {
    meta = { ...meta, member_count: 8 };
    const { result } = render();
    await waitFor(() => expect(result.current.messageIds).toHaveLength(50));
    expect(requests[0].pathname).toBe(`/api/v1/channels/${ROOM}/meta`);
    expect(historyRequests()[0].search).toBe('?limit=50&direction=before&include_deleted=false&replies_view=true');
    expect(result.current.messageIds).toEqual(ids.slice(-50));
    expect(result.current.hasPreviousPage).toBe(true);
    expect(result.current.hasNextPage).toBe(false);
    expect(getMessage(ROOM, ids[119])?.userId).toBe('00000000-0000-0000-0000-000000000001');
  });

  it('previous pages reach the start; the raw pages are kept for the saved cache', async () => {
    const { result, client } = render();
    await waitFor(() => expect(result.current.messageIds).toHaveLength(50));
    await act(() => result.current.fetchPreviousPage());
    await act(() => result.current.fetchPreviousPage());
    expect(result.current.messageIds).toEqual(ids);
    expect(result.current.hasPreviousPage).toBe(false);
    const raw = client.getQueryCache().findAll({ queryKey: [...MessageQueryKeys.messages(), 'rawMessagesV2'] });
    expect(raw.map((q) => q.queryKey.slice(-2))).toEqual([['before', null], ['before', ids[70]], ['before', ids[20]]]);
    expect(raw.every((q) => q.meta?.persist === true)).toBe(true);
  });

  it('pages around the route’s message both ways', async () => {
    const { result } = render({ anchorMessageId: ids[59] });
    await waitFor(() => expect(result.current.messageIds.length).toBeGreaterThan(0));
    expect(historyRequests()[0].searchParams.get('direction')).toBe('around');
    expect(result.current.messageIds).toContain(ids[59]);
    expect([result.current.hasPreviousPage, result.current.hasNextPage]).toEqual([true, true]);
    await act(() => result.current.fetchNextPage());
    expect(historyRequests()[1].searchParams.get('direction')).toBe('after');
    expect(result.current.messageIds.at(-1)).toBe(ids[119]);
  });

  it('drops repeated ids from later pages, appends only new ids as the latest page, and refills the store from the raw pages', async () => {
    const { result } = render();
    await waitFor(() => expect(result.current.messageIds).toHaveLength(50));
    ids.push(id(121), id(122));
    await act(() => result.current.fetchLatestData());
    await waitFor(() => expect(result.current.messageIds.slice(-3)).toEqual([id(120), id(121), id(122)]));
    expect(result.current.data!.pages.map((p) => p.messageIds.length)).toEqual([50, 2]);
    await act(() => result.current.fetchLatestData());
    expect(result.current.data!.pages).toHaveLength(2);
    expect(new Set(result.current.messageIds).size).toBe(result.current.messageIds.length);

    clearRoom(ROOM);
    expect(hasMessage(ROOM, ids[100])).toBe(false);
    ids.push(id(123));
    await act(() => result.current.fetchLatestData());
    // The newest page was fetched again under the first page's key: every listed message is still among the raw pages.
    await waitFor(() => expect(result.current.messageIds.filter((m) => !hasMessage(ROOM, m))).toEqual([]));
    expect(result.current.messageIds).toHaveLength(53);
  });

  it('a guarded first-page refetch replaces the pages only while still wanted', async () => {
    const { result, client } = render();
    await waitFor(() => expect(result.current.messageIds).toHaveLength(50));
    await act(() => result.current.fetchPreviousPage());
    await act(async () => expect(await result.current.refetchInitialDataGuarded(() => false)).toBe(false));
    // The cache itself, read at once: nothing was written.
    expect(client.getQueryData<{ pages: unknown[] }>(MessageQueryKeys.roomMessagesV2(ROOM, null, false))!.pages).toHaveLength(2);
    await act(async () => expect(await result.current.refetchInitialDataGuarded(() => true)).toBe(true));
    await waitFor(() => expect(result.current.messageIds).toEqual(ids.slice(-50)));
  });

  it('a thread reads its replies with the root, and brings its read position into the replies layout', async () => {
    const rootId = ids[0];
    root = { id: rootId, role: 'user', content: [], timestamp: '2024-07-01T09:00:00Z', reply_membership: { last_read_message_id: ids[10] }, reply_metadata: { last_activity_at: '2024-07-02T00:00:00Z' } };
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const layoutThread = (replyRootId: string, lastActivityAt: string) => ({ replyRootId, channelId: ROOM, rootMessage: {}, latestMessages: [], replyMetadata: { lastActivityAt } });
    client.setQueryData(RoomQueryKeys.repliesLayout, {
      pages: [{ threads: [layoutThread('newest', '2024-07-03T00:00:00Z'), layoutThread('older', '2024-07-01T00:00:00Z')] }],
      pageParams: [null],
    });
    const { result } = render({ threadRootId: rootId }, client);
    await waitFor(() => expect(result.current.messageIds).toHaveLength(50));
    expect(historyRequests()[0].pathname).toBe(`/api/v1/messages/${ROOM}/replies/${rootId}/history`);
    expect(hasMessage(ROOM, rootId)).toBe(true);
    const layout = client.getQueryData<{ pages: { threads: { replyRootId: string; channelName?: string; rootMessage: object }[] }[] }>(RoomQueryKeys.repliesLayout)!;
    expect(layout.pages[0].threads.map((t) => t.replyRootId)).toEqual(['newest', rootId, 'older']);
    const entry = layout.pages[0].threads[1];
    expect(entry).toMatchObject({ channelName: 'general', channelType: 'channel', replyMembership: { lastReadMessageId: ids[10] } });
    expect(entry.rootMessage).not.toHaveProperty('replyMembership');
  });
});

describe('a window of the history', () => {
  // 14 pages of 50: the window holds 10.
  beforeEach(() => {
    ids = Array.from({ length: 700 }, (_, i) => id(i + 1));
  });

  async function pageBackToTheStart(result: ReturnType<typeof render>['result']) {
    await waitFor(() => expect(result.current.messageIds).toHaveLength(50));
    while (result.current.hasPreviousPage) await act(() => result.current.fetchPreviousPage());
  }

  it('drops its newest pages a moment after paging back, lets go of what only that page held, and pages forward without a gap', async () => {
    const { result, client } = render();
    const thread = MessageQueryKeys.roomMessagesV2(ROOM, ids[10], false);
    // Another list of the store (a thread open beside) still shows one of the newest messages.
    client.setQueryData(thread, { pages: [{ messageIds: [ids[690]] }], pageParams: [{ direction: 'before' }] });
    await pageBackToTheStart(result);
    await waitFor(() => expect(result.current.data!.pages).toHaveLength(HISTORY_WINDOW_PAGES));
    expect(result.current.messageIds).toEqual(ids.slice(0, 500));
    expect(result.current.hasNextPage).toBe(true);
    expect(hasMessage(ROOM, ids[499])).toBe(true);
    expect(hasMessage(ROOM, ids[500])).toBe(false);
    expect(hasMessage(ROOM, ids[699])).toBe(false);
    expect(hasMessage(ROOM, ids[690])).toBe(true);
    const rawAnchors = client.getQueryCache().findAll({ queryKey: [...MessageQueryKeys.messages(), 'rawMessagesV2'] }).map((q) => q.queryKey.at(-1));
    expect(rawAnchors).toHaveLength(HISTORY_WINDOW_PAGES);
    expect(rawAnchors).not.toContain(null);

    while (result.current.hasNextPage) await act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.messageIds).toEqual(ids.slice(200)));
    expect(hasMessage(ROOM, ids[0])).toBe(false);
    expect(result.current.messageIds.every((m) => hasMessage(ROOM, m))).toBe(true);
  });

  it('puts the newest page in place of a window far back', async () => {
    const { result } = render();
    await pageBackToTheStart(result);
    const before = historyRequests().length;
    await act(async () => expect(await result.current.showNewest()).toBe(true));
    expect(historyRequests()).toHaveLength(before + 1);
    expect(historyRequests().at(-1)!.searchParams.get('direction')).toBe('before');
    expect(historyRequests().at(-1)!.searchParams.get('anchor_message_id')).toBeNull();
    await waitFor(() => expect(result.current.messageIds).toEqual(ids.slice(-50)));
    expect(result.current.hasNextPage).toBe(false);
    expect(hasMessage(ROOM, ids[0])).toBe(false);
  });
});

describe('useChatMessages for a shared file’s chat', () => {
  afterEach(() => setShareChatPageFetcher(undefined));

  it('reads pages of 50 chat messages through the share area, with no room meta, into the share chat’s store', async () => {
    const asked: ShareChatPageRequest[] = [];
    setShareChatPageFetcher(async (request) => {
      asked.push(request);
      return { messages: [{ id: ids[0], role: 'user', content: [], timestamp: '2024-07-01T10:00:00Z' }] };
    });
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const target = shareChatTarget('share-1', 3);
    const { result } = renderHook(() => useChatMessages({ target }), {
      wrapper: ({ children }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>,
    });
    await waitFor(() => expect(result.current.messageIds).toEqual([ids[0]]));
    expect(asked).toEqual([expect.objectContaining({ shareId: 'share-1', revision: 3, limit: 50, kinds: ['chat'], direction: 'before' })]);
    expect(requests).toHaveLength(0);
    expect(result.current.storeId).toBe('share-chat:share-1');
    expect(hasMessage('share-chat:share-1', ids[0])).toBe(true);
    expect(result.current.hasPreviousPage).toBe(false);
  });
});
