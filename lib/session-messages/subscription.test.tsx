import React, { type ReactNode } from 'react';
import { act, renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { FetchError } from '@/lib/api';
import { gatewayWrapper, pushEvent } from '@/lib/chat/testing/chatGateway';
import { connected, installFakeGateway } from '@/lib/realtime/testing/fakeGateway';
import { UserStore } from '@/lib/storage';

import { fetchSessionHistoryPage } from './api';
import { SNAPSHOT_WAIT_MS, useLiveWorkSessionHistory } from './subscription';
import type { SessionHistoryPage } from './types';

jest.mock('expo-router', () => ({ useIsFocused: () => true }));
jest.mock('./api', () => ({ SESSION_HISTORY_LIMIT: 50, fetchSessionHistoryPage: jest.fn() }));
const fetchPage = fetchSessionHistoryPage as jest.MockedFunction<typeof fetchSessionHistoryPage>;

installFakeGateway();

const SID = 'sess-1';
const KEY = `agent-session:${SID}::chat`;
const page: SessionHistoryPage = {
  conversation: { sessionId: SID, workspaceId: 'ws-1', title: 'T', messages: [], queuedMessages: [], triggerMessage: null },
  nextBeforeMessageId: null,
  nextAfterMessageId: null,
  fetchedThroughMessageId: null,
};
const snapshot = { version: 1, workspaceId: 'ws-1', sessionId: SID, generation: 1, outputCursor: 0, state: 'running' };

async function mount() {
  const gateway = await connected();
  const client = new QueryClient();
  const Gateway = gatewayWrapper(gateway.conn);
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <QueryClientProvider client={client}>
      <Gateway>{children}</Gateway>
    </QueryClientProvider>
  );
  const hook = renderHook(() => useLiveWorkSessionHistory(SID, null), { wrapper });
  await act(() => jest.advanceTimersByTimeAsync(0));
  return { ...gateway, hook, client };
}

beforeEach(() => {
  UserStore.setItem({ id: 'user-1' });
  fetchPage.mockReset();
  fetchPage.mockResolvedValue(page);
});

describe('the session subscription', () => {
  it('reads the history once the unsolicited snapshot has come', async () => {
    const { socket } = await mount();
    expect(socket.ofType('subscribe').map((m) => m.payload.stream_key)).toContain(KEY);
    expect(fetchPage).not.toHaveBeenCalled();
    await act(async () => {
      pushEvent(socket, KEY, { event: 'agent_session_snapshot', request_id: 'mine', snapshot });
      await jest.advanceTimersByTimeAsync(0);
    });
    expect(fetchPage).not.toHaveBeenCalled();
    await act(async () => {
      pushEvent(socket, KEY, { event: 'agent_session_snapshot', snapshot });
      await jest.advanceTimersByTimeAsync(0);
    });
    expect(fetchPage).toHaveBeenCalledTimes(1);
  });

  it(`reads it anyway after ${SNAPSHOT_WAIT_MS} ms without one`, async () => {
    await mount();
    await act(() => jest.advanceTimersByTimeAsync(SNAPSHOT_WAIT_MS - 1));
    expect(fetchPage).not.toHaveBeenCalled();
    await act(() => jest.advanceTimersByTimeAsync(1));
    expect(fetchPage).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a server error is retried after 1000 and 2000 ms', new FetchError('boom', { statusCode: 500 }), 3],
    ['a rate limit is retried too', new FetchError('slow down', { statusCode: 429 }), 3],
    ['a 404 is not retried', new FetchError('gone', { statusCode: 404 }), 1],
  ])('a title change reads the history again: %s', async (_name, error, reads) => {
    const { socket } = await mount();
    await act(async () => {
      pushEvent(socket, KEY, { event: 'agent_session_snapshot', snapshot });
      await jest.advanceTimersByTimeAsync(0);
    });
    expect(fetchPage).toHaveBeenCalledTimes(1);
    fetchPage.mockRejectedValue(error);
    await act(async () => {
      pushEvent(socket, KEY, { event: 'agent_session_title', workspaceId: 'ws-1', sessionId: SID, title: 'New' });
      await jest.advanceTimersByTimeAsync(0);
    });
    await act(() => jest.advanceTimersByTimeAsync(1000));
    await act(() => jest.advanceTimersByTimeAsync(2000));
    await act(() => jest.advanceTimersByTimeAsync(10000));
    expect(fetchPage).toHaveBeenCalledTimes(1 + reads);
  });
});
