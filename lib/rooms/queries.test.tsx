import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { getMessage } from '@/lib/messages';

import { RoomQueryKeys } from './keys';
import { starredContinuationKey, useChannelList, useRepliesLayout, useSetPreference, useUpsertLandingDM } from './queries';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

interface Seen {
  url: URL;
  method: string;
  headers: Record<string, string>;
}

let seen: Seen[] = [];
let reply: (url: URL) => unknown = () => ({});

beforeEach(() => {
  seen = [];
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit) => {
    const url = new URL(input);
    seen.push({ url, method: String(init.method), headers: init.headers as Record<string, string> });
    return { status: 200, ok: true, text: async () => JSON.stringify(reply(url)) };
  });
});

function setup(client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, wrapper };
}

const room = (id: string, extra: Record<string, unknown> = {}) => ({ id, name: id, type: 'CHANNEL', updated_on: '2024-07-01T10:00:00Z', ...extra });
const lists = () => seen.filter((s) => s.url.pathname.endsWith('/channels/list'));

describe('useChannelList', () => {
  it('continues the starred rooms from the starred cursor, and forces a refresh of a list marked invalid', async () => {
    reply = (url) =>
      url.searchParams.get('cursor') === 'star-2'
        ? { rooms: [room('s3'), room('s4')], next_cursor: null }
        : { rooms: [room('r1')], starred: [room('s1'), room('s2')], next_cursor: null, starred_next_cursor: 'star-2', starred_next_cursor_key: 's2' };
    const { client, wrapper } = setup();
    const { result } = renderHook(() => useChannelList('ws', 'all'), { wrapper });
    await waitFor(() => expect(result.current.starred.map((r) => r.id)).toEqual(['s1', 's2', 's3', 's4']));
    expect(result.current.rooms.map((r) => r.id)).toEqual(['r1']);
    expect(client.getQueryData(starredContinuationKey('ws', 'all'))).toBeDefined();
    expect(lists().map((s) => s.url.search)).toEqual(['?scope=all', '?scope=all&cursor=star-2']);
    expect(seen[0].headers['X-Force-Refresh']).toBeUndefined();

    await act(() => client.invalidateQueries({ queryKey: RoomQueryKeys.channelList('ws', 'all', 'all') }));
    await waitFor(() => expect(seen.length).toBeGreaterThanOrEqual(3));
    expect(seen[2].headers['X-Force-Refresh']).toBe('1');
    expect(seen[2].headers['Cache-Control']).toBe('no-cache');
  });
});

describe('useSetPreference', () => {
  const listData = (rooms: unknown[], starred: unknown[] = []) => ({ pages: [{ rooms, starred }], pageParams: [null] });

  it('needs a workspace', async () => {
    const { wrapper } = setup();
    const { result } = renderHook(() => useSetPreference(undefined), { wrapper });
    await expect(result.current.mutateAsync({ channelId: 'c1', section: 'starred' })).rejects.toThrow('workspaceId is required to set channel preferences');
    expect(seen).toHaveLength(0);
  });

  it('starring puts the room first in the starred lists of the scopes it belongs to; archiving removes it everywhere', async () => {
    const { client, wrapper } = setup();
    const c1 = { id: 'c1', name: 'c1', updatedOn: '2024-07-02T00:00:00Z', lastMessagePreview: 'newest' };
    client.setQueryData(RoomQueryKeys.channelList('ws', 'all', 'all'), listData([{ id: 'c0' }, { ...c1, lastMessagePreview: 'old', updatedOn: '2024-07-01T00:00:00Z' }], [{ id: 's9' }]));
    client.setQueryData(RoomQueryKeys.channelList('ws', 'channels', 'all'), listData([c1], []));
    client.setQueryData(RoomQueryKeys.channelList('ws', 'dms', 'all'), listData([{ id: 'd1', isDm: true }], [{ id: 's8', isDm: true }]));
    const { result } = renderHook(() => useSetPreference('ws'), { wrapper });

    await act(() => result.current.mutateAsync({ channelId: 'c1', section: 'starred' }));
    expect(seen[0]).toMatchObject({ method: 'PUT' });
    expect(seen[0].url.pathname).toBe('/api/v1/channels_layout/preferences/ws/c1');
    type Data = { pages: { rooms: { id: string; isStarred?: boolean }[]; starred: { id: string; lastMessagePreview?: string }[] }[] };
    const all = client.getQueryData<Data>(RoomQueryKeys.channelList('ws', 'all', 'all'))!.pages[0];
    expect(all.starred.map((r) => r.id)).toEqual(['c1', 's9']);
    expect(all.starred[0].lastMessagePreview).toBe('newest');
    expect(all.rooms.find((r) => r.id === 'c1')!.isStarred).toBe(true);
    expect(client.getQueryData<Data>(RoomQueryKeys.channelList('ws', 'channels', 'all'))!.pages[0].starred.map((r) => r.id)).toEqual(['c1']);
    expect(client.getQueryData<Data>(RoomQueryKeys.channelList('ws', 'dms', 'all'))!.pages[0].starred.map((r) => r.id)).toEqual(['s8']);

    await act(() => result.current.mutateAsync({ channelId: 'c1', section: 'archives' }));
    for (const scope of ['all', 'channels']) {
      const page = client.getQueryData<Data>(RoomQueryKeys.channelList('ws', scope, 'all'))!.pages[0];
      expect([...page.rooms, ...page.starred].some((r) => r.id === 'c1')).toBe(false);
    }
  });
});

describe('useRepliesLayout', () => {
  it('writes each thread’s root and latest messages to its room’s store with the thread’s membership and metadata', async () => {
    reply = () => ({
      success: true,
      threads: [
        {
          reply_root_id: 'root-1',
          channel_id: 'room-layout',
          root_message: { id: 'root-1', role: 'user', content: [], timestamp: '2024-07-01T10:00:00Z' },
          latest_messages: [{ id: 'reply-1', role: 'user', content: [], timestamp: '2024-07-01T10:01:00Z', thread_root_id: 'root-1' }],
          reply_membership: { last_read_message_id: 'reply-1' },
          reply_metadata: { total_reply_count: 1 },
        },
      ],
      next_before_reply_root_id: null,
    });
    const { wrapper } = setup();
    const { result } = renderHook(() => useRepliesLayout(), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(seen[0].url.pathname).toBe('/api/v1/replies_layout');
    expect(seen[0].headers['Cache-Control']).toBe('no-cache');
    expect(getMessage('room-layout', 'reply-1')).toMatchObject({ replyMembership: { lastReadMessageId: 'reply-1' }, replyMetadata: { totalReplyCount: 1 } });
    expect(getMessage('room-layout', 'root-1')).toBeDefined();
    expect(result.current.hasNextPage).toBe(false);
  });
});

describe('useUpsertLandingDM', () => {
  it('reads the landing DM on mount and gives the kept one without asking again; none kept asks and refreshes', async () => {
    let channelId: string | null = null;
    reply = () => ({ channel_id: channelId });
    const { client, wrapper } = setup();
    const { result } = renderHook(() => useUpsertLandingDM('ws'), { wrapper });
    await waitFor(() => expect(result.current.landingDm).toEqual({ channelId: null }));
    expect(seen.map((s) => [s.method, s.url.pathname])).toEqual([['PUT', '/api/v1/channels/landing-dm']]);

    channelId = 'dm-1';
    client.setQueryData(RoomQueryKeys.meta('dm-1'), { id: 'dm-1' });
    await act(async () => expect(await result.current.upsert()).toEqual({ channelId: 'dm-1' }));
    expect(seen).toHaveLength(2);
    expect(client.getQueryState(RoomQueryKeys.meta('dm-1'))?.isInvalidated).toBe(true);
    await act(async () => expect(await result.current.upsert()).toEqual({ channelId: 'dm-1' }));
    expect(seen).toHaveLength(2);
  });
});
