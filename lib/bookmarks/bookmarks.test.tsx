import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { MessageQueryKeys } from '@/lib/messages';

import { setBookmarkToaster, type BookmarkToast } from './notify';
import { getBookmarkPreview } from './preview';
import { useBookmarkMessage, useDeleteMessageBookmark, useMessageBookmarkIds, useMessageBookmarks } from './queries';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const ROOM = 'room-1';
let calls: { url: URL; method: string }[];
let status: number;
let release: Promise<void>;
const toasts: BookmarkToast[] = [];

beforeAll(() => setBookmarkToaster((toast) => toasts.push(toast)));
afterAll(() => setBookmarkToaster(null));

beforeEach(() => {
  calls = [];
  status = 200;
  release = Promise.resolve();
  toasts.length = 0;
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit) => {
    const url = new URL(input);
    const method = String(init.method ?? 'GET');
    calls.push({ url, method });
    if (method === 'GET' && url.pathname.endsWith('/bookmarks/ids')) return { status: 200, ok: true, text: async () => JSON.stringify({ message_ids: ['m1'] }) };
    if (method === 'GET') {
      const cursor = url.searchParams.get('cursor');
      const page = cursor ? { bookmarks: [{ message: { id: 'm3' } }], has_more: false } : { bookmarks: [{ message: { id: 'm2' } }], has_more: true, next_cursor: 'c2' };
      return { status: 200, ok: true, text: async () => JSON.stringify(page) };
    }
    await release;
    return { status, ok: status < 400, text: async () => JSON.stringify(status < 400 ? {} : { detail: 'no' }) };
  });
});

function setup() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  client.setQueryData(MessageQueryKeys.roomBookmarkIds(ROOM), { messageIds: ['m1'] });
  const ids = () => client.getQueryData<{ messageIds: string[] }>(MessageQueryKeys.roomBookmarkIds(ROOM))?.messageIds;
  return { client, wrapper, ids };
}

function hold(): () => void {
  let open!: () => void;
  release = new Promise<void>((resolve) => {
    open = resolve;
  });
  return open;
}

describe('bookmarking', () => {
  it.each([
    ['bookmark', 200, ['m1', 'm2'], ['m1', 'm2'], 'success', 'Message bookmarked'],
    ['bookmark', 500, ['m1', 'm2'], ['m1'], 'error', 'Failed to bookmark message'],
    ['remove', 200, [], [], 'success', 'Bookmark removed'],
    ['remove', 500, [], ['m1'], 'error', 'Failed to remove bookmark'],
  ] as const)('%s answered %i: ids at once %j, afterwards %j, toast %s "%s"', async (action, answer, during, after, type, title) => {
    status = answer;
    const { wrapper, ids, client } = setup();
    const invalidated = jest.spyOn(client, 'invalidateQueries');
    const { result } = renderHook(() => ({ add: useBookmarkMessage(ROOM), remove: useDeleteMessageBookmark() }), { wrapper });
    const open = hold();
    act(() => {
      if (action === 'bookmark') result.current.add.mutate(during[during.length - 1]);
      else result.current.remove.mutate({ roomId: ROOM, messageId: 'm1' });
    });
    await waitFor(() => expect(ids()).toEqual(during));
    await act(async () => open());
    await waitFor(() => expect(toasts).toEqual([{ type, title }]));
    expect(ids()).toEqual(after);
    const path = calls.find((call) => call.method !== 'GET')!;
    expect([path.method, path.url.pathname]).toEqual([action === 'bookmark' ? 'POST' : 'DELETE', `/api/v1/messages/${ROOM}/${action === 'bookmark' ? 'm2' : 'm1'}/bookmark`]);
    expect(invalidated.mock.calls.some(([filters]) => JSON.stringify(filters?.queryKey) === JSON.stringify(MessageQueryKeys.bookmarks()))).toBe(answer === 200);
  });

  it('never lists an id twice', async () => {
    const { wrapper, ids } = setup();
    const { result } = renderHook(() => useBookmarkMessage(ROOM), { wrapper });
    await act(async () => {
      await result.current.mutateAsync('m1');
    });
    expect(ids()).toEqual(['m1']);
  });
});

describe('bookmark queries', () => {
  it('page the list by its cursor and ask for a room\'s ids only when enabled', async () => {
    const { wrapper } = setup();
    const list = renderHook(() => useMessageBookmarks('threads'), { wrapper });
    await waitFor(() => expect(list.result.current.hasNextPage).toBe(true));
    await act(async () => {
      await list.result.current.fetchNextPage();
    });
    await waitFor(() => expect(list.result.current.data?.pages.flatMap((page) => page.bookmarks.map((b) => b.message.id))).toEqual(['m2', 'm3']));
    expect(list.result.current.hasNextPage).toBe(false);
    expect(calls.map((call) => call.url.search)).toEqual(['?scope=threads', '?scope=threads&cursor=c2']);

    const before = calls.length;
    const off = renderHook(() => useMessageBookmarkIds('room-2', { enabled: false }), { wrapper });
    expect(off.result.current.fetchStatus).toBe('idle');
    const on = renderHook(() => useMessageBookmarkIds('room-2', { enabled: true }), { wrapper });
    await waitFor(() => expect(on.result.current.data).toEqual({ messageIds: ['m1'] }));
    expect(calls.slice(before).map((call) => call.url.pathname)).toEqual(['/api/v1/messages/room-2/bookmarks/ids']);
  });
});

describe('getBookmarkPreview', () => {
  it.each([
    ['text, code and file names in order', [{ type: 'text', text: 'Hello' }, { type: 'code', code: 'x = 1' }, { type: 'file', fileName: 'a.pdf' }, { type: 'media', fileName: 'b.png' }], 'Hello\nx = 1\na.pdf\nb.png'],
    ['blank parts left out, the whole trimmed', [{ type: 'text', text: '  ' }, { type: 'text', text: ' Hi ' }, { type: 'code_result', output: 'ignored' }], 'Hi'],
    ['the fallback when nothing is left', [{ type: 'thinking', text: 'hm' }, { type: 'media' }], 'Fallback'],
  ])('%s', (_case, content, preview) => {
    expect(getBookmarkPreview({ content }, 'Fallback')).toBe(preview);
  });
});
