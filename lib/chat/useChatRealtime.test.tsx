import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { channelChatTarget, clearRoom, MessageQueryKeys, type MessageIdPages } from '@/lib/messages';
import { connected, flush, installFakeGateway, last } from '@/lib/realtime/testing/fakeGateway';
import { UserStore } from '@/lib/storage';

import { gatewayWrapper, pushEvent, sentCommands } from './testing/chatGateway';
import { useChatRealtime } from './useChatRealtime';
import { useMergedChatMessages } from './useMergedChatMessages';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));
const mockRouter = { replace: jest.fn(), push: jest.fn() };
jest.mock('expo-router', () => ({ useIsFocused: () => true, useRouter: () => mockRouter }));

installFakeGateway();

const ROOM = '0190b7e2-1c3a-7abc-8def-000000000001';
const KEY = `channel:${ROOM}::chat`;
const id = (n: number) => `0190b7e2-1c3a-7abc-8def-${String(n).padStart(12, '0')}`;
const stored = (n: number, text: string, extra: Record<string, unknown> = {}) => ({
  id: id(n),
  role: 'user',
  user_id: 'me',
  content: [{ type: 'text', text }],
  timestamp: '2026-01-01T10:00:00Z',
  ...extra,
});

beforeEach(() => {
  clearRoom(ROOM);
  UserStore.setItem({ id: 'me', name: 'Me', email: 'me@x.test' });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
    const url = new URL(input);
    const body = url.pathname.endsWith('/meta')
      ? { meta: { id: ROOM, member_count: 2, workspace_id: 'ws', name: 'general' } }
      : { conversation: { messages: [stored(1, 'earlier')] }, next_before_message_id: null, next_after_message_id: null };
    return { status: 200, ok: true, text: async () => JSON.stringify(body) };
  });
});

type History = Pick<Parameters<typeof useChatRealtime>[0], 'customQueryKey' | 'fetchMessagesPage'>;

async function mount(whileLoading?: (socket: Awaited<ReturnType<typeof connected>>['socket']) => void, history: () => History = () => ({})) {
  const gateway = await connected();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const Gateway = gatewayWrapper(gateway.conn);
  const target = channelChatTarget(ROOM);
  const hook = renderHook(
    () => ({ realtime: useChatRealtime({ target, ...history() }), list: useMergedChatMessages({ target, ...history() }) }),
    { wrapper: ({ children }) => <QueryClientProvider client={client}><Gateway>{children}</Gateway></QueryClientProvider> },
  );
  if (whileLoading) act(() => whileLoading(gateway.socket));
  await waitFor(() => expect(hook.result.current.list.messageIds.length).toBeGreaterThan(0));
  return { ...gateway, hook, client };
}

const shown = (hook: Awaited<ReturnType<typeof mount>>['hook']) => hook.result.current.list.messages.map((m) => m.content[0]?.text);

describe('useChatRealtime with the merged list', () => {
  it.each([
    ['the stored message before message_accepted', true],
    ['message_accepted before the stored message', false],
  ])('shows one copy of a sent message with %s', async (_name, storedFirst) => {
    const { hook, socket } = await mount();
    const local = id(50);
    await act(async () => {
      hook.result.current.realtime.handleSendMessage({ message: 'hello', originalMessageId: local });
    });
    expect(shown(hook)).toEqual(['earlier', 'hello']);
    const [send] = sentCommands(socket);
    expect(send).toMatchObject({ name: 'send_message', stream_key: KEY, args: { message: 'hello', original_message_id: local, send_request_id: local } });

    const events = [
      () => pushEvent(socket, KEY, { event: 'new_message', ...stored(60, 'hello', { original_message_id: local }) }),
      () => pushEvent(socket, KEY, { event: 'message_accepted', original_message_id: local }),
    ];
    for (const push of storedFirst ? events : events.reverse()) {
      await act(async () => push());
      expect(shown(hook).filter((text) => text === 'hello')).toHaveLength(1);
    }
    expect(hook.result.current.list.messages.map((m) => m.id)).toEqual([id(1), id(60)]);
  });

  it('streams an answer into a slot after its trigger and offers it as in progress', async () => {
    const { hook, socket } = await mount();
    await act(async () => {
      pushEvent(socket, KEY, { event: 'status_update', status: 'pending', triggering_message_id: id(1), thread_root_id: id(1) });
    });
    expect(hook.result.current.realtime.activeAiResponses.has(id(1))).toBe(true);
    await act(async () => {
      pushEvent(socket, KEY, {
        event: 'ai_chunk_broadcast',
        triggering_message_id: id(1),
        thread_root_id: id(1),
        content: 'Hi',
        messages_until_now: [{ content: 'Hi there' }],
      });
    });
    expect(shown(hook)).toEqual(['earlier', 'Hi there']);
    await act(async () => {
      pushEvent(socket, KEY, { event: 'ai_cancelled', triggering_message_id: id(1) });
    });
    expect(shown(hook)).toEqual(['earlier']);
    expect(hook.result.current.realtime.activeAiResponses.size).toBe(0);
  });

  it('applies events that arrive while the history loads after it, in order', async () => {
    const { hook } = await mount((socket) => {
      pushEvent(socket, KEY, { event: 'new_message', ...stored(70, 'live one') });
      pushEvent(socket, KEY, { event: 'message_edited', message_id: id(70), content: [{ type: 'text', text: 'live edited' }], edited_at: 'x' });
      pushEvent(socket, KEY, { event: 'new_message', ...stored(71, 'live two') });
    });
    await waitFor(() => expect(shown(hook)).toEqual(['earlier', 'live edited', 'live two']));
  });

  it('from the second "connected" on, drops the streaming slots and fetches the newest page', async () => {
    const { hook, socket } = await mount();
    await act(async () => {
      pushEvent(socket, KEY, { event: 'ai_chunk_broadcast', triggering_message_id: id(1), thread_root_id: id(1), content: 'Hi' });
    });
    expect(shown(hook)).toEqual(['earlier', 'Hi']);
    const fetches = (globalThis.fetch as jest.Mock).mock.calls.length;
    await act(async () => {
      socket.serverClose();
      await flush();
      await flush();
      last().open();
    });
    await waitFor(() => expect(shown(hook)).toEqual(['earlier']));
    expect(hook.result.current.realtime.activeAiResponses.size).toBe(0);
    const urls = (globalThis.fetch as jest.Mock).mock.calls.slice(fetches).map(([u]) => new URL(u as string).pathname);
    expect(urls.some((path) => path.endsWith('/history'))).toBe(true);
  });

  it('reads another history through the given key and fetcher, and adds this view’s new messages to it', async () => {
    const hit = { id: id(5), role: 'user', userId: 'me', content: [{ type: 'text', text: 'a search hit' }], timestamp: '2026-01-01T09:00:00Z' };
    const fetchMessagesPage = jest.fn(async () => ({ messages: [hit] }));
    // A key written inline: a new array on every render is still the same history.
    const { hook, socket, client } = await mount(undefined, () => ({ customQueryKey: ['searchHits', ROOM], fetchMessagesPage }));
    expect(shown(hook)).toEqual(['a search hit']);
    hook.rerender();
    hook.rerender();
    expect(fetchMessagesPage).toHaveBeenCalledTimes(1);
    expect(fetchMessagesPage.mock.calls[0]).toEqual([expect.objectContaining({ limit: 50, direction: 'before', anchorMessageId: undefined })]);
    const urls = (globalThis.fetch as jest.Mock).mock.calls.map(([u]) => new URL(u as string).pathname);
    expect(urls.filter((path) => path.endsWith('/history'))).toEqual([]);

    await act(async () => {
      pushEvent(socket, KEY, { event: 'new_message', ...stored(80, 'live one') });
    });
    expect(shown(hook)).toEqual(['a search hit', 'live one']);
    const pages = client.getQueryData<MessageIdPages>(['searchHits', ROOM])!;
    expect(pages.pages.flatMap((p) => p.messageIds)).toEqual([id(5), id(80)]);
    // The room's own history was neither read nor written.
    expect(client.getQueryData(MessageQueryKeys.roomMessagesV2(ROOM, null, false))).toBeUndefined();

    // A reconnect reads the newest page of that history too.
    await act(async () => {
      socket.serverClose();
      await flush();
      await flush();
      last().open();
    });
    await waitFor(() => expect(fetchMessagesPage).toHaveBeenCalledTimes(2));
  });
});
