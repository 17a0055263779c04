import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { apiFetch } from '@/lib/api';
import { UserStore } from '@/lib/storage';

import { AgentSessionKeys } from './keys';
import { outputFileRenewalDelay, useAgentOutputHistory, useAgentSession, useAgentSessionCommand } from './queries';

jest.mock('@/lib/api', () => ({ ...jest.requireActual('@/lib/api'), apiFetch: jest.fn() }));
const fetchMock = apiFetch as jest.Mock;

const record = { version: 1, workspaceId: 'w1', sessionId: 's1', generation: 1, outputCursor: 230, state: 'running' };

function setup() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, wrapper };
}

const calls = (suffix: string) => fetchMock.mock.calls.filter(([path]) => String(path).split('?')[0].endsWith(suffix));

beforeEach(() => {
  fetchMock.mockReset();
  UserStore.setItem({ id: 'u1' });
});

describe('output history', () => {
  // 230 outputs, sequences 1..230; a page after cursor c holds the next `limit` of them.
  beforeEach(() => {
    fetchMock.mockImplementation(async (path: string) => {
      const query = new URLSearchParams(path.split('?')[1]);
      const after = Number(query.get('after'));
      const limit = Number(query.get('limit'));
      const items = [];
      for (let seq = after + 1; seq <= Math.min(after + limit, 230); seq += 1) items.push({ id: `o${seq}`, sequence: seq });
      return { version: 1, items, nextCursor: items.length ? items[items.length - 1].sequence : after };
    });
  });

  it('loads 230 outputs as 100, then 100 more on request, then the last 30', async () => {
    const { wrapper } = setup();
    const { result } = renderHook(() => useAgentOutputHistory(record), { wrapper });
    await waitFor(() => expect(result.current.items).toHaveLength(100));
    await waitFor(() => expect(result.current.isFetching).toBe(false));
    expect(result.current.items).toHaveLength(100);
    const limits = calls('/outputs').map(([path]) => Number(new URLSearchParams(String(path).split('?')[1]).get('limit')));
    expect(Math.max(...limits)).toBe(8);
    expect(limits[limits.length - 1]).toBe(4);

    act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.items).toHaveLength(200));
    await waitFor(() => expect(result.current.isFetching).toBe(false));
    expect(result.current.items).toHaveLength(200);

    act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.items).toHaveLength(230));
    await waitFor(() => expect(result.current.hasMore).toBe(false));
    expect(result.current.items.map((item) => item.sequence)).toEqual(Array.from({ length: 230 }, (_, i) => i + 1));
  });

  it('refuses a page of another protocol version', async () => {
    fetchMock.mockResolvedValue({ version: 2, items: [], nextCursor: 0 });
    const { wrapper } = setup();
    const { result } = renderHook(() => useAgentOutputHistory(record), { wrapper });
    await waitFor(() => expect(result.current.error?.message).toBe('Update the app to read this task.'));
  });
});

describe('session record', () => {
  it('fails a reply of another version with the update text and stops polling', async () => {
    jest.useFakeTimers();
    try {
      fetchMock.mockResolvedValue({ ...record, version: 2 });
      const { wrapper } = setup();
      const { result } = renderHook(() => useAgentSession(record), { wrapper });
      await waitFor(() => expect(result.current.error).toMatchObject({ code: 'session.version', message: 'Update the app to control this task.' }));
      const count = calls('/agent-sessions/s1').length;
      await act(async () => {
        jest.advanceTimersByTime(90000);
      });
      expect(calls('/agent-sessions/s1')).toHaveLength(count);
    } finally {
      jest.useRealTimers();
    }
  });

  it('polls every 30 s until the session ends', async () => {
    jest.useFakeTimers();
    try {
      fetchMock.mockResolvedValueOnce({ ...record, state: 'running' }).mockResolvedValue({ ...record, state: 'completed' });
      const { wrapper } = setup();
      const { result } = renderHook(() => useAgentSession(record), { wrapper });
      await waitFor(() => expect(result.current.data?.state).toBe('running'));
      await act(async () => {
        jest.advanceTimersByTime(30000);
      });
      await waitFor(() => expect(result.current.data?.state).toBe('completed'));
      await act(async () => {
        jest.advanceTimersByTime(120000);
      });
      expect(calls('/agent-sessions/s1')).toHaveLength(2);
    } finally {
      jest.useRealTimers();
    }
  });
});

describe('session commands', () => {
  it('a retried pause reuses its request id; the reply lands in the session query and the task list is invalidated', async () => {
    const { client, wrapper } = setup();
    const tasksKey = AgentSessionKeys.tasks('u1', 'w1');
    client.setQueryData(tasksKey, { pages: [] });
    fetchMock.mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce({ ...record, state: 'paused' });
    const { result } = renderHook(() => useAgentSessionCommand(record), { wrapper });
    await expect(result.current({ kind: 'pause' })).rejects.toThrow('offline');
    await expect(result.current({ kind: 'pause' })).resolves.toMatchObject({ state: 'paused' });
    const [first, retry] = calls('/commands').map(([, options]) => options.body.requestId);
    expect(retry).toBe(first);
    expect(client.getQueryData(AgentSessionKeys.session('u1', 'w1', 's1'))).toMatchObject({ state: 'paused' });
    expect(client.getQueryState(tasksKey)?.isInvalidated).toBe(true);
  });

  it('refuses without a record of version 1', async () => {
    const { wrapper } = setup();
    const { result } = renderHook(() => useAgentSessionCommand({ ...record, version: 2 }), { wrapper });
    await expect(result.current({ kind: 'stop' })).rejects.toThrow('Task controls are unavailable.');
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('output file renewal', () => {
  const now = Date.parse('2026-01-01T00:00:00Z');
  const fetched = { fetchedAt: now, fetching: false, failed: false };
  it.each([
    ['a PDF renews 120 s before it expires', { url: 'u', mime: 'application/pdf', signedUrlExpiresAt: '2026-01-01T00:10:00Z' }, fetched, 480000],
    ['a video without an expiry renews 420 s after the fetch', { url: 'u', mime: 'video/mp4' }, fetched, 420000],
    ['an overdue renewal retries after 1 s', { url: 'u', mime: 'audio/mpeg', signedUrlExpiresAt: '2026-01-01T00:01:00Z' }, fetched, 1000],
    ['after a failed fetch, after 60 s', { url: 'u', mime: 'audio/mpeg', signedUrlExpiresAt: '2026-01-01T00:01:00Z' }, { ...fetched, failed: true }, 60000],
    ['no timer while a fetch runs', { url: 'u', mime: 'audio/mpeg' }, { ...fetched, fetching: true }, false],
    ['other files are fetched once', { url: 'u', mime: 'text/csv', signedUrlExpiresAt: '2026-01-01T00:01:00Z' }, fetched, false],
  ])('%s', (_name, reply, state, delay) => {
    expect(outputFileRenewalDelay(reply, state, now)).toBe(delay);
  });
});
