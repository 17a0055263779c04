import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { getWorkSessionDisplayState, mergeTaskItems, mergeWorkSessions, SESSIONS_VERSION_ERROR, useTasks, useWorkSessions } from './index';
import { getSentMessageRoute } from './routes';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));
jest.mock('@/lib/storage', () => ({ UserStore: { getItem: () => ({ id: 'user-1' }) } }));

type Reply = Record<string, unknown> | ((url: URL) => Record<string, unknown>);
let replies: Map<string, Reply>;
let calls: URL[];

// Replies are keyed by the path and the cursor the client asks for ("" for the first page).
function serve(path: string, cursor: string, reply: Reply) {
  replies.set(`${path}|${cursor}`, reply);
}

beforeEach(() => {
  replies = new Map();
  calls = [];
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
    const url = new URL(input);
    calls.push(url);
    const cursor = url.searchParams.get('after') ?? url.searchParams.get('cursor') ?? '';
    const reply = replies.get(`${url.pathname}|${cursor}`);
    if (!reply) return { status: 404, ok: false, text: async () => '{}' };
    const body = typeof reply === 'function' ? reply(url) : reply;
    return { status: 200, ok: true, text: async () => JSON.stringify(body) };
  });
});

afterEach(() => jest.useRealTimers());

function wrapper() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return function Wrapper({ children }: { children: React.ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };
}

const TASKS = '/api/v1/workspaces/ws-1/tasks';
const SESSIONS = '/api/v1/agent-sessions';
const task = (id: string, extra: Record<string, unknown> = {}) => ({ id, routing_route: 'agent_loop', state: 'running', objective: id, ...extra });
const session = (id: string, title = id) => ({ session_id: id, title, state: 'running', updated_at: '2026-01-01T00:00:00Z' });

describe('task list pages', () => {
  it('keeps agent tasks only in the task view and marks a filtered-out page that has more behind it', async () => {
    serve(TASKS, '', { version: 1, items: [task('a', { routing_route: 'silent' }), task('b', { routing_route: 'chat' })], next_cursor: 'c2' });
    serve(TASKS, 'c2', { version: 1, items: [task('c')], next_cursor: '' });
    const { result } = renderHook(() => useTasks('ws-1', 'running'), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.items).toEqual([]);
    expect(result.current.lastPageEmptyWithMore).toBe(true);
    expect(calls[0].searchParams.get('state')).toBe('running');
    expect(calls[0].searchParams.get('view')).toBeNull();
    await act(() => result.current.fetchNextPage());
    expect(result.current.items.map((item) => item.id)).toEqual(['c']);
    expect(result.current.lastPageEmptyWithMore).toBe(false);
    expect(result.current.hasNextPage).toBe(false);
  });

  it('merges copies of one task at the first place with the last data', () => {
    const merged = mergeTaskItems([
      [{ id: 'a', state: 'running' }, { sessionId: 's-b' }],
      [{ messageId: 'm-c' }, { id: 'a', state: 'completed' }],
    ]);
    expect(merged.map((item) => [item.id ?? item.sessionId ?? item.messageId, item.state])).toEqual([
      ['a', 'completed'],
      ['s-b', undefined],
      ['m-c', undefined],
    ]);
  });

  it('refuses a page of another version', async () => {
    serve(TASKS, '', { version: 2, items: [] });
    const { result } = renderHook(() => useTasks('ws-1'), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.error?.message).toBe('Update the app to view tasks.');
  });

  it('polls a single page but never refetches the sent view once two pages are loaded', async () => {
    jest.useFakeTimers();
    serve(TASKS, '', { version: 1, items: [task('a', { routing_route: 'silent' })], next_cursor: 'c2' });
    serve(TASKS, 'c2', { version: 1, items: [task('b')], next_cursor: 'c3' });
    const { result } = renderHook(() => useTasks('ws-1', null, true, false), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(calls[0].searchParams.get('view')).toBe('sent');
    // The sent view keeps every item, silent ones too.
    expect(result.current.items.map((item) => item.id)).toEqual(['a']);

    await act(() => jest.advanceTimersByTimeAsync(30000));
    await waitFor(() => expect(calls).toHaveLength(2));
    await waitFor(() => expect(result.current.isFetching).toBe(false));

    await act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.items.map((item) => item.id)).toEqual(['a', 'b']));
    const asked = calls.length;
    await act(() => jest.advanceTimersByTimeAsync(120000));
    expect(calls).toHaveLength(asked);
  });
});

describe('work session list', () => {
  it('shows a session found on two pages once, at its first place', async () => {
    serve(SESSIONS, '', { version: 1, sessions: [session('s1'), session('s2', 'first copy')], next_cursor: 'p2' });
    serve(SESSIONS, 'p2', { version: 1, sessions: [session('s2', 'second copy'), session('s3')], next_cursor: 'p3' });
    serve(SESSIONS, 'p3', { version: 1, sessions: [session('s1')], next_cursor: 'p4' });
    const { result } = renderHook(() => useWorkSessions({ status: 'all', search: '  Deploy ', channelId: 'room-9' }), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(Object.fromEntries(calls[0].searchParams)).toEqual({ status: 'all', limit: '50', channel_id: 'room-9', search: 'deploy' });
    await act(() => result.current.fetchNextPage());
    expect(calls[1].searchParams.get('cursor')).toBe('p2');
    expect(result.current.sessions.map((s) => [s.sessionId, s.title])).toEqual([
      ['s1', 's1'],
      ['s2', 'first copy'],
      ['s3', 's3'],
    ]);
    expect(result.current.isLastPageEmpty).toBe(false);
    await act(() => result.current.fetchNextPage());
    expect(result.current.sessions).toHaveLength(3);
    expect(result.current.isLastPageEmpty).toBe(true);
  });

  it('reports the page limit of automatic paging only while polling over pages', () => {
    expect(mergeWorkSessions([]).isLastPageEmpty).toBe(false);
    expect(mergeWorkSessions([[{ sessionId: 'a' }], []]).isLastPageEmpty).toBe(true);
  });

  it('stops at a version error: no polling, no retry', async () => {
    jest.useFakeTimers();
    serve(SESSIONS, '', { version: 3, sessions: [] });
    const { result } = renderHook(() => useWorkSessions({}), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(calls[0].searchParams.get('status')).toBe('active');
    expect(result.current.isVersionError).toBe(true);
    expect((result.current.error as { code?: string }).code).toBe(SESSIONS_VERSION_ERROR);
    expect(result.current.error?.message).toBe('Update the app to browse sessions.');
    await act(() => jest.advanceTimersByTimeAsync(90000));
    expect(calls).toHaveLength(1);
  });

  it.each([
    ['paused', true, 'needs_input'],
    ['paused', false, 'paused'],
    ['running', true, 'running'],
    ['completed', undefined, 'completed'],
    ['unknown', false, undefined],
  ])('shows %s with needsInput %s as %s', (state, needsInput, shown) => {
    expect(getWorkSessionDisplayState({ state, needsInput })).toBe(shown);
  });
});

describe('sent-message route', () => {
  it.each([
    ['a channel message from the sent list', { roomId: 'r1', messageId: 'm1', threadRootId: 'm1' }, '/n/r/r1?messageId=m1&threadRootId=&main=channel&panel=&attachments=&attachmentIndex=&tab=&creationType=&returnTo=%2Fn%2Fsent&returnFrom=main&instant='],
    ['a reply from the sent list', { roomId: 'r1', messageId: 'm2', threadRootId: 'm1' }, '/n/r/r1?messageId=m2&threadRootId=m1&main=replies&panel=&attachments=&attachmentIndex=&tab=&creationType=&returnTo=%2Fn%2Fsent&returnFrom=main&instant='],
    ['a reply from the task view', { roomId: 'r1', messageId: 'm2', threadRootId: 'm1', tasksOnly: true, filter: 'paused' }, '/t/task%201/r/r1?filter=paused&messageId=m2&threadRootId=m1&main=replies'],
    ['a message from the unfiltered task view', { roomId: 'r1', messageId: 'm1', tasksOnly: true }, '/t/task%201/r/r1?filter=all&messageId=m1&main=channel'],
  ])('%s', (_name, options, route) => {
    expect(getSentMessageRoute('task 1', options)).toBe(route);
  });
});
