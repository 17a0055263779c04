import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { persistShouldDehydrateQuery } from '@/lib/query';

import { canonicalIds, stableFilterKey } from './filters';
import { SearchQueryKeys, searchWorkspaceFor } from './keys';
import { searchContext, SearchContextError, searchParams, searchResultKey, isReplyMatch } from './api';
import { useUnifiedSearch } from './queries';
import { withRecentSearch } from './recent';
import { cycleSearchMode, searchModeFilters } from './modes';
import { getSearchRoomRoute, getSearchRoute, parseSearchRouteParams } from './route';
import { clampSearchQuery, matchesPeopleQuery, normalizePeopleQuery } from './text';
import { highlightParts } from './highlight';
import { fromFilterFailed, fromFilterOptions } from './fromFilter';
import { getRoomSearchState, resetRoomSearches, roomSearchCount, roomSearchKey, updateRoomSearch } from './roomSearch';
import type { SearchContext, SearchFilters } from './types';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

let seen: URL[] = [];
let reply: (url: URL) => unknown = () => ({});

beforeEach(() => {
  seen = [];
  reply = (url) => ({ [String(url.searchParams.get('contexts'))]: { status: 'ok', results: [], next_cursor: null } });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
    const url = new URL(input);
    seen.push(url);
    return { status: 200, ok: true, text: async () => JSON.stringify(reply(url)) };
  });
});

function setup() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, wrapper };
}

describe('filters and keys', () => {
  it('sends 60 room ids as the 50 smallest, sorted and without duplicates', () => {
    const ids = Array.from({ length: 60 }, (_, i) => `room-${String(59 - i).padStart(2, '0')}`);
    const params = searchParams({ context: 'messages', query: 'x', limit: 20, filters: { messages: { in: [...ids, 'room-03'] } } });
    const sent = String(params.messages_in).split(',');
    expect(sent).toHaveLength(50);
    expect(sent).toEqual(canonicalIds(ids));
    expect(sent[0]).toBe('room-00');
    expect(sent[49]).toBe('room-49');
  });

  it.each<[string, object | undefined, string]>([
    ['nothing', undefined, 'none'],
    ['only empty entries', { in: [], from: undefined }, 'none'],
    ['arrays canonical, keys sorted', { from: ['b', 'a', 'b'], in: ['z'] }, '{"from":["a","b"],"in":["z"]}'],
    ['scalars kept', { scope: 'DISCOVER', excludeJoined: true }, '{"excludeJoined":true,"scope":"DISCOVER"}'],
  ])('stableFilterKey: %s', (_, filter, key) => {
    expect(stableFilterKey(filter)).toBe(key);
  });

  it('caches the same search in two workspaces apart for messages, together for artifacts', () => {
    const key = (context: SearchContext, ws: string, filters?: SearchFilters) =>
      SearchQueryKeys.context(context, searchWorkspaceFor(context, filters, ws), 'report', filters, 20);
    expect(key('messages', 'w1')).not.toEqual(key('messages', 'w2'));
    expect(key('artifacts', 'w1')).toEqual(key('artifacts', 'w2'));
    expect(key('chats', 'w1')).toEqual(key('chats', 'w2'));
    expect(key('chats', 'w1', { chats: { scope: 'DISCOVER' } })).not.toEqual(key('chats', 'w2', { chats: { scope: 'DISCOVER' } }));
    expect(key('people', 'w1', { people: { scope: 'ALL_WORKSPACES' } })).toEqual(key('people', 'w2', { people: { scope: 'ALL_WORKSPACES' } }));
    expect(key('messages', 'w1')).toEqual(['search', 'messages', 'w1', 'report', 'none', 20]);
  });
});

describe('request', () => {
  it.each<[string, Parameters<typeof searchParams>[0], Record<string, string>]>([
    [
      'messages: cursor and ids only',
      { context: 'messages', query: 'q', limit: 20, cursor: 'c1', filters: { messages: { from: ['u2', 'u1'] }, chats: { type: 'DM' } } },
      { q: 'q', contexts: 'messages', limit: '20', cursor_messages: 'c1', messages_from: 'u1,u2' },
    ],
    [
      'chats: flags only when set',
      { context: 'chats', query: '', limit: 20, filters: { chats: { scope: 'DISCOVER', excludeJoined: false } } },
      { contexts: 'chats', limit: '20', chat_scope: 'DISCOVER' },
    ],
    [
      'people: no cursor key',
      { context: 'people', query: 'ann', limit: 20, cursor: 'ignored', filters: { people: { statuses: ['INVITED', 'ACTIVE'], includeBlocked: true, hasAccount: false } } },
      { q: 'ann', contexts: 'people', limit: '20', people_status: 'ACTIVE,INVITED', people_include_blocked: 'true' },
    ],
    ['artifacts: type', { context: 'artifacts', query: 'deck', limit: 5, filters: { artifacts: { type: 'slides' } } }, { q: 'deck', contexts: 'artifacts', limit: '5', artifacts_type: 'slides' }],
  ])('%s', (_, request, expected) => {
    expect(Object.fromEntries(Object.entries(searchParams(request)).map(([k, v]) => [k, String(v)]))).toEqual(expected);
  });

  it('reads its own context, converts artifacts and fails without an entry or on error', async () => {
    reply = () => ({
      artifacts: { status: 'ok', results: [{ artifact: { share_id: 's1', name: 'Deck', created_by: 'u1', channel_id: 'r1' } }], next_cursor: 'n2' },
    });
    const page = await searchContext({ context: 'artifacts', query: 'deck', limit: 20 });
    expect(seen[0].pathname).toBe('/api/v1/search');
    expect(page.nextCursor).toBe('n2');
    expect(page.results[0]).toMatchObject({ resultType: 'artifact', snippet: 'Deck', authorId: 'u1', channelId: 'r1', authorName: null, memberCount: null });
    expect(searchResultKey(page.results[0])).toBe('artifact-s1');

    await expect(searchContext({ context: 'messages', query: 'x', limit: 20 })).rejects.toMatchObject({ reason: 'missing', message: 'Search of messages failed: missing' });
    reply = () => ({ chats: { status: 'error' } });
    await expect(searchContext({ context: 'chats', query: 'xy', limit: 20 })).rejects.toEqual(new SearchContextError('chats', 'search_failed'));
    reply = () => ({ chats: { status: 'error', reason: 'timeout' } });
    await expect(searchContext({ context: 'chats', query: 'xy', limit: 20 })).rejects.toMatchObject({ context: 'chats', reason: 'timeout' });
  });

  it.each([
    [{ resultType: 'person', userId: 'u1', email: 'a@b.c' }, 'person-u1-'],
    [{ resultType: 'person', email: 'a@b.c' }, 'person-a@b.c-'],
    [{ resultType: 'message', channelId: 'r1', messageId: 'm1' }, 'message-r1-m1'],
    [{ resultType: 'channel', channelId: 'r1' }, 'channel-r1-'],
  ] as const)('list key of %o', (result, key) => {
    expect(searchResultKey(result)).toBe(key);
  });

  it('tells reply matches from roots', () => {
    expect(isReplyMatch({ messageId: 'm2', threadRootId: 'm1' })).toBe(true);
    expect(isReplyMatch({ messageId: 'm1', threadRootId: 'm1' })).toBe(false);
    expect(isReplyMatch({ messageId: 'm1', threadRootId: null })).toBe(false);
  });
});

describe('useUnifiedSearch', () => {
  const contextsAsked = () => seen.map((url) => url.searchParams.get('contexts'));

  it('runs a messages search for "a" but not a chats search; DISCOVER chats run even with an empty query', async () => {
    const { wrapper } = setup();
    const { result } = renderHook(
      () => ({
        messages: useUnifiedSearch({ context: 'messages', query: 'a', workspaceId: 'w1' }),
        chats: useUnifiedSearch({ context: 'chats', query: 'a', workspaceId: 'w1' }),
        discover: useUnifiedSearch({ context: 'chats', query: '', filters: { chats: { scope: 'DISCOVER', excludeJoined: true } }, workspaceId: 'w1' }),
        emptyMessages: useUnifiedSearch({ context: 'messages', query: '  ', workspaceId: 'w1' }),
      }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.messages.isSuccess && result.current.discover.isSuccess).toBe(true));
    expect(contextsAsked().sort()).toEqual(['chats', 'messages']);
    expect(seen.find((url) => url.searchParams.get('contexts') === 'chats')?.searchParams.get('chat_scope')).toBe('DISCOVER');
    expect(result.current.chats.isQueryTooShort).toBe(true);
    expect(result.current.emptyMessages.isQueryTooShort).toBe(false);
    expect(result.current.emptyMessages.isFetching).toBe(false);
  });

  it('sends no people search for "--"', async () => {
    const { wrapper } = setup();
    const { result } = renderHook(() => useUnifiedSearch({ context: 'people', query: '--', workspaceId: 'w1' }), { wrapper });
    await act(async () => undefined);
    expect(seen).toHaveLength(0);
    expect(result.current.isQueryTooShort).toBe(false);
    expect(normalizePeopleQuery('--')).toBe('');
  });

  it('pages with the cursor, and reports degraded and failed pages', async () => {
    reply = (url) => {
      const cursor = url.searchParams.get('cursor_messages');
      return {
        messages: cursor
          ? { status: 'ok', results: [{ result_type: 'message', channel_id: 'r', message_id: 'm2' }], next_cursor: null, truncated: true }
          : { status: 'degraded', reason: 'partial', results: [{ result_type: 'message', channel_id: 'r', message_id: 'm1' }], next_cursor: 'p2' },
      };
    };
    const { wrapper } = setup();
    const { result } = renderHook(() => useUnifiedSearch({ context: 'messages', query: 'report', workspaceId: 'w1' }), { wrapper });
    await waitFor(() => expect(result.current.hasNextPage).toBe(true));
    act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.results.map((r) => r.messageId)).toEqual(['m1', 'm2']));
    expect(seen[1].searchParams.get('cursor_messages')).toBe('p2');
    expect(result.current.hasNextPage).toBe(false);
    expect(result.current.truncated).toBe(true);
    expect(result.current.degradedReason).toBe('partial');

    reply = () => ({ messages: { status: 'error', reason: 'timeout' } });
    const failed = renderHook(() => useUnifiedSearch({ context: 'messages', query: 'other', workspaceId: 'w1' }), { wrapper });
    await waitFor(() => expect(failed.result.current.isError).toBe(true));
    expect(failed.result.current.errorReason).toBe('timeout');
  });

  it('counts a degraded "query_too_short" page as too short', async () => {
    reply = () => ({ chats: { status: 'degraded', reason: 'query_too_short', results: [] } });
    const { wrapper } = setup();
    const { result } = renderHook(() => useUnifiedSearch({ context: 'chats', query: 'ab', workspaceId: 'w1' }), { wrapper });
    await waitFor(() => expect(result.current.isQueryTooShort).toBe(true));
  });

  it('keeps its queries out of the persisted cache', async () => {
    const { client, wrapper } = setup();
    renderHook(() => useUnifiedSearch({ context: 'messages', query: 'report', workspaceId: 'w1' }), { wrapper });
    await waitFor(() => expect(seen).toHaveLength(1));
    const [query] = client.getQueryCache().findAll({ queryKey: ['search'] });
    await waitFor(() => expect(query.state.status).toBe('success'));
    expect(persistShouldDehydrateQuery(query)).toBe(false);
  });
});

describe('text', () => {
  it('clamps to 128 code points, counting astral characters once', () => {
    expect(Array.from(clampSearchQuery('😀'.repeat(130)))).toHaveLength(128);
    expect(clampSearchQuery('short')).toBe('short');
  });

  it.each<[string[], string, boolean]>([
    [['Ann Lee', 'ann@corvessa.chat'], 'ann', true],
    [['Ann Lee'], 'lee ann', true],
    [['Anna Lee'], 'a', false],
    [['A Lee'], 'a', true],
    [['Ann Lee'], 'bob', false],
    [['Ann Lee'], '', false],
    [['Jean-Luc'], 'jean luc', true],
  ])('matchesPeopleQuery(%o, %s) is %s', (values, query, expected) => {
    expect(matchesPeopleQuery(values, query)).toBe(expected);
  });
});

describe('recent searches', () => {
  it('keeps only the later spelling, first, and at most five', () => {
    expect(withRecentSearch(withRecentSearch([], 'Foo'), 'foo')).toEqual(['foo']);
    expect(withRecentSearch(['a', 'b', 'c', 'd', 'e'], '  f ')).toEqual(['f', 'a', 'b', 'c', 'd']);
    expect(withRecentSearch(['a'], '   ')).toEqual(['a']);
  });
});

describe('modes', () => {
  it('cycles through the offered modes and wraps', () => {
    expect(cycleSearchMode('all', [], 1)).toBe('messages');
    expect(cycleSearchMode('all', [], -1)).toBe('artifacts');
    expect(cycleSearchMode('artifacts', ['r1'], 1)).toBe('all');
    expect(cycleSearchMode('all', ['r1'], 1)).toBe('in');
  });

  it('runs per mode the searches it names', () => {
    const contexts = (mode: Parameters<typeof searchModeFilters>[0]['mode'], extra = {}) =>
      searchModeFilters({ mode, roomIds: ['r1'], query: 'x', ...extra }).map((q) => `${q.context}:${stableFilterKey(q.filters[q.context])}`);
    expect(contexts('all')).toEqual(['messages:none', 'chats:{"scope":"MEMBER"}', 'people:none', 'artifacts:none']);
    expect(contexts('in')).toEqual(['messages:{"in":["r1"]}']);
    expect(contexts('chats', { chatScope: 'DISCOVER' })).toEqual(['chats:{"excludeJoined":true,"scope":"DISCOVER"}']);
    expect(contexts('chats', { chatScope: 'DISCOVER', query: ' ' })).toEqual([]);
  });
});

describe('search routes', () => {
  it('writes the search page and clears the room keys', () => {
    const route = getSearchRoute({ q: ' report ', context: 'all', chatScope: 'MEMBER', filter: { channelIds: ['r1'] } });
    const params = new URL(route, 'http://x').searchParams;
    expect(route.startsWith('/q?')).toBe(true);
    expect(params.get('q')).toBe('report');
    expect(params.get('context')).toBe('');
    expect(params.get('chatScope')).toBe('');
    expect(JSON.parse(String(params.get('filter')))).toEqual({ channelIds: ['r1'] });
    for (const key of ['messageId', 'threadRootId', 'main', 'session_id', 'session_message_id', 'session_from', 'session_result_id']) expect(params.get(key)).toBe('');
  });

  it('opens a reply match in replies view', () => {
    const route = getSearchRoomRoute('r 1', { q: 'x' }, { messageId: 'm2', threadRootId: 'm1' });
    const url = new URL(route, 'http://x');
    expect(url.pathname).toBe('/q/r/r%201');
    expect(Object.fromEntries(url.searchParams)).toMatchObject({ q: 'x', messageId: 'm2', threadRootId: 'm1', main: 'replies' });
  });

  it('parses only values of the right type', () => {
    const parsed = parseSearchRouteParams({
      q: 'x',
      filter: JSON.stringify({ channelIds: ['a', 2], from: ['u1'], includePeople: 'yes', channelType: 'DM' }),
      context: 'bogus',
      chatType: 'DM',
      chatScope: 'ELSEWHERE',
      artifactsType: 'slides',
    });
    expect(parsed).toEqual({ q: 'x', filter: { from: ['u1'], channelType: 'DM' }, context: 'all', chatType: 'DM', chatScope: null, peopleSource: null, artifactsType: 'slides' });
    expect(parseSearchRouteParams({ filter: '{not json' }).filter).toEqual({});
  });
});

describe('highlightParts', () => {
  it.each<[string, string, [string, boolean][]]>([
    ['The Quarterly report', 'quarterly', [['The ', false], ['Quarterly', true], [' report', false]]],
    ['a.b and a.b', 'a.b', [['a.b', true], [' and ', false], ['a.b', true]]],
    ['<b>bold</b>', 'bold', [['<b>', false], ['bold', true], ['</b>', false]]],
    ['nothing here', '', [['nothing here', false]]],
    ['report for Q3', 'q3 report', [['report', true], [' for ', false], ['Q3', true]]],
  ])('%s / %s', (text, query, parts) => {
    expect(highlightParts(text, query).map((p) => [p.text, p.match])).toEqual(parts);
  });
});

describe('in-room search state', () => {
  afterEach(() => resetRoomSearches());

  it('starts closed on the room, keeps at most 20 (least recently changed dropped) and resets together', () => {
    expect(getRoomSearchState(roomSearchKey('s', 'r1'), 'r1')).toEqual({ isOpen: false, query: '', filter: { channelIds: ['r1'] }, context: 'messages', chatScope: 'MEMBER' });
    for (let i = 0; i < 21; i += 1) updateRoomSearch(roomSearchKey('s', `r${i}`), `r${i}`, { isOpen: true });
    // r1 changed again, so r0 is the oldest and goes; r1 stays.
    updateRoomSearch(roomSearchKey('s', 'r1'), 'r1', { query: 'x' });
    updateRoomSearch(roomSearchKey('s', 'r21'), 'r21', { isOpen: true });
    expect(roomSearchCount()).toBe(20);
    expect(getRoomSearchState(roomSearchKey('s', 'r0'), 'r0').isOpen).toBe(false);
    expect(getRoomSearchState(roomSearchKey('s', 'r1'), 'r1')).toMatchObject({ isOpen: true, query: 'x' });
    expect(getRoomSearchState(roomSearchKey('other', 'r1'), 'r1').isOpen).toBe(false);
    resetRoomSearches();
    expect(roomSearchCount()).toBe(0);
  });
});

describe('the "from" filter', () => {
  const agent = { id: 'bot', name: 'Corvessa' };
  const me = { id: 'me', name: 'Alex Rivera', detail: 'alex@x.y' };
  const message = (authorId: string, authorName: string) => ({ resultType: 'message' as const, authorId, authorName });

  it('offers the user, the agent and the people found, each once; authors of the first 20 messages only without a query', () => {
    const people = [{ resultType: 'person' as const, userId: 'p1', name: 'Priya Nair', email: 'p@x.y' }, { resultType: 'person' as const, userId: 'me', name: 'Alex Rivera' }];
    const messages = [message('bot', 'Corvessa'), message('a1', 'Ann'), message('a1', 'Ann'), ...Array.from({ length: 20 }, (_, i) => message(`late${i}`, 'Late'))];
    expect(fromFilterOptions({ query: '', me, agent, people, messages }).map((o) => o.id)).toEqual(['me', 'bot', 'p1', 'a1', ...Array.from({ length: 17 }, (_, i) => `late${i}`)]);
    expect(fromFilterOptions({ query: 'priya', me, agent, people: people.slice(0, 1), messages }).map((o) => o.id)).toEqual(['p1']);
    expect(fromFilterOptions({ query: 'corv', me, agent, people: [], messages }).map((o) => o.id)).toEqual(['bot']);
  });

  it('counts as failed on an error, or an unavailable workspace that found nothing', () => {
    expect(fromFilterFailed(true, null, [])).toBe(true);
    expect(fromFilterFailed(false, 'workspace_unavailable', [])).toBe(true);
    expect(fromFilterFailed(false, 'workspace_unavailable', [{ resultType: 'person' }])).toBe(false);
    expect(fromFilterFailed(false, 'partial', [])).toBe(false);
  });
});
