import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { UserStore } from '@/lib/storage';
import { WorkSessionQueryKeys } from '@/lib/tasks';
import { lightTheme } from '@/lib/theme';

import { mayLoadNextPage, WorkSessionList } from './WorkSessionList';
import { TaskList } from './TaskList';
import { taskRowTarget } from './taskRow';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test' } }));
const mockRouter = { push: jest.fn(), replace: jest.fn(), setParams: jest.fn(), back: jest.fn(), canGoBack: () => false };
jest.mock('expo-router', () => ({
  useRouter: () => mockRouter,
  useIsFocused: () => true,
  useLocalSearchParams: () => ({ filter: 'all' }),
  useGlobalSearchParams: () => ({}),
}));
jest.mock('@/components/Layout/ActiveWorkspace', () => ({ useActiveWorkspace: () => ({ workspace: { id: 'ws', name: 'W' } }) }));

let replies: Record<string, unknown>;
let requests: URL[];

beforeEach(() => {
  jest.spyOn(UserStore, 'getItem').mockReturnValue({ id: 'u-me' });
  mockRouter.push.mockReset();
  replies = {};
  requests = [];
  global.fetch = jest.fn(async (input: string) => {
    const url = new URL(String(input));
    requests.push(url);
    const cursor = url.searchParams.get('after') ?? url.searchParams.get('cursor') ?? '';
    const reply = replies[`${url.pathname}|${cursor}`] ?? { version: 1, items: [], sessions: [], next_cursor: '' };
    return { ok: true, status: 200, headers: new Map([['content-type', 'application/json']]), text: async () => JSON.stringify(reply), json: async () => reply };
  }) as never;
});

function renderWith(node: React.ReactNode, client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  render(
    <QueryClientProvider client={client}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
  return client;
}

const TASKS = '/api/v1/workspaces/ws/tasks';
const SESSIONS = '/api/v1/agent-sessions';

describe('task list', () => {
  it('asks for the next page by itself when a page holds no agent tasks', async () => {
    replies[`${TASKS}|`] = { version: 1, items: [{ id: 'a', routing_route: 'silent', objective: 'Say hi' }], next_cursor: 'c2' };
    replies[`${TASKS}|c2`] = { version: 1, items: [{ id: 'b', routing_route: 'agent_loop', state: 'waiting', objective: 'Plan the launch', created_at: '2026-01-01T00:00:00Z' }], next_cursor: '' };
    renderWith(<TaskList />);
    expect(await screen.findByTestId('task-row-b', undefined, { timeout: 3000 })).toBeTruthy();
    expect(requests.map((url) => url.searchParams.get('after'))).toEqual(['', 'c2']);
    expect(screen.queryByText('Say hi')).toBeNull();
    expect(screen.getByTestId('task-state-b').getAttribute('aria-label')).toBe('Waiting');
  });

  it('says so when nothing is left', async () => {
    replies[`${TASKS}|`] = { version: 1, items: [], next_cursor: '' };
    renderWith(<TaskList />);
    expect(await screen.findByText('No tasks found')).toBeTruthy();
  });

  it.each([
    ['a private run opens its session', { id: 't', sessionId: 's1', privateRun: true, channelId: 'r1' }, { kind: 'route', href: '/sessions/s1' }],
    ['a room item opens the message in the task view', { id: 't', channelId: 'r1', messageId: 'm1' }, { kind: 'route', href: '/t/t/r/r1?filter=paused&messageId=m1&main=channel' }],
    ['a shared document opens its conversation', { id: 't', shareId: 'sh', messageId: 'm1' }, { kind: 'route', href: '/s/sh?conversation=document&shareMessageId=m1&returnTo=%2Ft%3Ffilter%3Dpaused' }],
    ['a bare session opens the dialog', { id: 't', sessionId: 's1', workspaceId: 'ws', version: 1, generation: 2, outputCursor: 0 }, { kind: 'dialog' }],
    ['a session record of another version leads nowhere', { id: 't', sessionId: 's1', workspaceId: 'ws', version: 2, generation: 2, outputCursor: 0 }, { kind: 'none' }],
  ])('%s', (_name, item, target) => {
    expect(taskRowTarget(item, { tasksOnly: true, filter: 'paused', listRoute: '/t?filter=paused' })).toEqual(target);
  });
});

describe('work session list', () => {
  const session = (id: string, extra: Record<string, unknown> = {}) => ({ session_id: id, title: `Title ${id}`, channel_name: 'general', channel_type: 'CHANNEL', state: 'running', updated_at: '2026-01-01T00:00:00Z', ...extra });

  it('shows a session found on two pages once and a paused one waiting for input as "Needs Input"', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    // Two pages already loaded, as after paging: the copy on the second page is the same session.
    client.setQueryData(WorkSessionQueryKeys.list('u-me', null, 'active', ''), {
      pages: [
        { version: 1, sessions: [session('s1', { state: 'paused', needs_input: true }), session('s2', { state: 'paused' })], nextCursor: 'p2' },
        { version: 1, sessions: [{ sessionId: 's1', title: 'Later copy', state: 'running' }], nextCursor: '' },
      ].map((page) => ({ ...page, sessions: page.sessions.map((s) => ('session_id' in s ? { sessionId: s.session_id, title: s.title, state: s.state, needsInput: (s as { needs_input?: boolean }).needs_input, channelName: 'general' } : s)) })),
      pageParams: [null, 'p2'],
    });
    renderWith(<WorkSessionList />, client);
    expect(await screen.findAllByTestId('session-row-s1')).toHaveLength(1);
    expect(screen.getByText('Title s1')).toBeTruthy();
    expect(screen.queryByText('Later copy')).toBeNull();
    expect(screen.getByTestId('session-state-s1').getAttribute('aria-label')).toBe('Needs Input');
    expect(screen.getByTestId('session-state-s2').getAttribute('aria-label')).toBe('Paused');
  });

  it('offers "Continue searching" after three untouched pages, and loads one more page on it', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const pages = [1, 2, 3].map((n) => ({ version: 1, sessions: [{ sessionId: `s${n}`, title: `Title s${n}`, state: 'running' }], nextCursor: `p${n + 1}` }));
    // Three pages loaded, as after automatic paging; the refetch on mount answers the same pages.
    client.setQueryData(WorkSessionQueryKeys.list('u-me', null, 'active', ''), { pages, pageParams: [null, 'p2', 'p3'] });
    ['', 'p2', 'p3'].forEach((cursor, i) => {
      replies[`${SESSIONS}|${cursor}`] = { version: 1, sessions: [session(`s${i + 1}`)], next_cursor: `p${i + 2}` };
    });
    replies[`${SESSIONS}|p4`] = { version: 1, sessions: [session('s4')], next_cursor: 'p5' };
    renderWith(<WorkSessionList />, client);
    const button = await screen.findByText('Continue searching');
    expect(requests.some((url) => url.searchParams.get('cursor') === 'p4')).toBe(false);
    await act(async () => fireEvent.click(button));
    expect(await screen.findByText('Title s4')).toBeTruthy();
    expect(requests.filter((url) => url.searchParams.get('cursor') === 'p4')).toHaveLength(1);
    // Asked for once, the list pages on by itself again: no offer at four pages.
    await waitFor(() => expect(screen.queryByText('Continue searching')).toBeNull());
  });

  it('searches 250 ms after the last keystroke, trimmed and lower-cased', async () => {
    jest.useFakeTimers();
    try {
      renderWith(<WorkSessionList />);
      await act(() => jest.advanceTimersByTimeAsync(10));
      const first = requests.length;
      const field = screen.getByPlaceholderText('Search sessions');
      fireEvent.change(field, { target: { value: ' Dep' } });
      await act(() => jest.advanceTimersByTimeAsync(100));
      fireEvent.change(field, { target: { value: ' Deploy ' } });
      await act(() => jest.advanceTimersByTimeAsync(200));
      expect(requests).toHaveLength(first);
      await act(() => jest.advanceTimersByTimeAsync(60));
      await waitFor(() => expect(requests.map((url) => url.searchParams.get('search'))).toContain('deploy'));
      expect(requests.map((url) => url.searchParams.get('search'))).not.toContain('dep');
    } finally {
      jest.useRealTimers();
    }
  });

  it.each([
    [{ hasNextPage: true, isLastPageEmpty: false, pageCount: 2, touched: false }, true],
    [{ hasNextPage: true, isLastPageEmpty: false, pageCount: 3, touched: false }, false],
    [{ hasNextPage: true, isLastPageEmpty: false, pageCount: 3, touched: true }, true],
    [{ hasNextPage: true, isLastPageEmpty: true, pageCount: 1, touched: true }, false],
    [{ hasNextPage: false, isLastPageEmpty: false, pageCount: 1, touched: true }, false],
  ])('loads the next page at the end of %o: %s', (state, expected) => {
    expect(mayLoadNextPage(state)).toBe(expected);
  });
});
