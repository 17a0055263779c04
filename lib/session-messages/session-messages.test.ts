import { formatSessionFormAnswer } from './formatAnswer';
import { compareSessionMessages, compareSessionTimes } from './order';
import { createLiveSession } from './live';
import { mergeSessionHistoryPages, upsertSessionHistoryMessages } from './pages';
import { toSessionHistoryPage } from './parse';
import type { SessionHistoryPage, SessionMessage } from './types';

const SID = 'sess-1';
const WS = 'ws-1';
const tr = (_key: string, fallback: string) => fallback;

const msg = (id: string, over: Partial<SessionMessage> = {}): SessionMessage => ({
  id,
  revision: 1,
  createdAt: '2026-01-01T00:00:00Z',
  receivedAt: '2026-01-01T00:00:00Z',
  role: 'assistant',
  content: [{ type: 'text', text: id }],
  ...over,
});

const page = (messages: SessionMessage[], over: Partial<SessionHistoryPage> = {}, queued: SessionMessage[] = []): SessionHistoryPage => ({
  conversation: { sessionId: SID, workspaceId: WS, title: 'T', messages, queuedMessages: queued, triggerMessage: null },
  nextBeforeMessageId: null,
  nextAfterMessageId: null,
  fetchedThroughMessageId: messages.length ? messages[messages.length - 1].id : null,
  ...over,
});

const record = (over: Record<string, unknown> = {}) => ({ version: 1, workspaceId: WS, sessionId: SID, generation: 1, outputCursor: 1, state: 'running', ...over });

describe('session message order', () => {
  it.each([
    ['Z before a later +00:00 fraction', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00.5+00:00', -1],
    ['offsets are instants, not text', '2026-01-01T01:00:00+01:00', '2026-01-01T00:00:00.000001Z', -1],
    ['sub-millisecond digits count', '2026-01-01T00:00:00.0000001Z', '2026-01-01T00:00:00.0000002Z', -1],
    ['a missing fraction is zero', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00.000000000+00:00', 0],
    ['a later second wins over a long fraction', '2026-01-01T00:00:01Z', '2026-01-01T00:00:00.999999999Z', 1],
  ])('%s', (_name, a, b, expected) => {
    expect(Math.sign(compareSessionTimes(a, b))).toBe(expected);
    expect(Math.sign(compareSessionTimes(b, a))).toBe(-expected || 0);
  });

  it('orders by receivedAt, else createdAt, ties by id', () => {
    const queued = msg('c', { receivedAt: null, createdAt: '2026-01-01T00:00:00.25Z' });
    const list = [msg('b', { receivedAt: '2026-01-01T00:00:00.5+00:00' }), queued, msg('a', { receivedAt: '2026-01-01T00:00:00.5Z' })];
    expect(list.sort(compareSessionMessages).map((m) => m.id)).toEqual(['c', 'a', 'b']);
  });
});

describe('history pages', () => {
  it('refuses another version and a foreign session', () => {
    expect(() => toSessionHistoryPage({ version: 2 }, SID, false, tr)).toThrow(expect.objectContaining({ code: 'session.version', message: 'Update the app to read this session.' }));
    const foreign = { version: 1, success: true, conversation: { sessionId: 'other', workspaceId: WS, messages: [] } };
    expect(() => toSessionHistoryPage(foreign, SID, false, tr)).toThrow(expect.objectContaining({ message: 'Session history is unavailable.' }));
    expect(() => toSessionHistoryPage({ ...foreign, conversation: { sessionId: SID, messages: [] } }, SID, false, tr)).toThrow(expect.objectContaining({ code: 'session.unavailable' }));
  });

  it('continues a page fetched before an anchor from its last message', () => {
    const reply = { version: 1, success: true, conversation: { sessionId: SID, workspaceId: WS, messages: [msg('b'), msg('a')] }, nextBeforeMessageId: 'x' };
    expect(toSessionHistoryPage(reply, SID, true, tr)).toMatchObject({ nextAfterMessageId: 'b', fetchedThroughMessageId: 'b', nextBeforeMessageId: 'x' });
    expect(toSessionHistoryPage(reply, SID, false, tr).nextAfterMessageId).toBeNull();
  });

  it.each([
    ['revision 2 then 3', 2, 3],
    ['revision 3 then 2', 3, 2],
  ])('shows the revision-3 copy whichever arrives first (%s)', (_name, first, second) => {
    const start = [page([msg('m', { revision: first, content: [{ type: 'text', text: `r${first}` }] })])];
    const merged = mergeSessionHistoryPages(upsertSessionHistoryMessages(start, [msg('m', { revision: second, content: [{ type: 'text', text: `r${second}` }] })]));
    expect(merged.messages).toHaveLength(1);
    expect(merged.messages[0].revision).toBe(3);
    // the same rule across pages and through the live buffer
    const live = createLiveSession(SID);
    live.handle({ event: 'new_message', ...msg('m', { revision: second }) });
    expect(mergeSessionHistoryPages(live.reconcile(start)).messages[0].revision).toBe(3);
  });

  it('an available assistant copy replaces an unavailable one of the same revision', () => {
    const start = [page([msg('m', { unavailable: true })])];
    expect(mergeSessionHistoryPages(upsertSessionHistoryMessages(start, [msg('m')])).messages[0].unavailable).toBeUndefined();
    expect(upsertSessionHistoryMessages([page([msg('m')])], [msg('m', { unavailable: true })])[0].conversation.messages[0].unavailable).toBeUndefined();
  });

  it('a queued user message becomes received in place', () => {
    const queued = msg('u1', { role: 'user', receivedAt: null, revision: 1 });
    const start = [page([msg('a')], {}, [queued])];
    const next = upsertSessionHistoryMessages(start, [{ ...queued, revision: 2, receivedAt: '2026-01-01T00:00:01Z' }]);
    const merged = mergeSessionHistoryPages(next);
    expect(merged.messages.map((m) => m.id)).toEqual(['a', 'u1']);
    expect(merged.queuedMessages).toEqual([]);
  });

  it('keeps received messages off a loaded edge while more pages lie beyond it', () => {
    const start = [page([msg('b', { receivedAt: '2026-01-01T00:00:05Z' })], { nextBeforeMessageId: 'a', nextAfterMessageId: 'z' })];
    const older = msg('a0', { receivedAt: '2026-01-01T00:00:01Z' });
    const newer = msg('z0', { receivedAt: '2026-01-01T00:00:09Z' });
    expect(upsertSessionHistoryMessages(start, [older, newer])).toBe(start);
    const newest = [page([msg('b', { receivedAt: '2026-01-01T00:00:05Z' })], { nextBeforeMessageId: 'a' })];
    expect(mergeSessionHistoryPages(upsertSessionHistoryMessages(newest, [newer])).messages.map((m) => m.id)).toEqual(['b', 'z0']);
  });

  it('merges pages with one copy per id, the highest trigger and the last page queue only when newest', () => {
    const p1 = page([msg('a'), msg('b')], { nextAfterMessageId: 'b' });
    p1.conversation.triggerMessage = msg('t', { revision: 2 });
    const p2 = page([msg('b', { revision: 1, content: [] }), msg('c')], {}, [msg('q', { role: 'user', receivedAt: null })]);
    p2.conversation.triggerMessage = msg('t', { revision: 1 });
    const merged = mergeSessionHistoryPages([p1, p2]);
    expect(merged.messages.map((m) => m.id)).toEqual(['a', 'b', 'c']);
    expect(merged.messages[1].content).toEqual([]);
    expect(merged.triggerMessage?.revision).toBe(2);
    expect(merged.queuedMessages.map((m) => m.id)).toEqual(['q']);
    expect(mergeSessionHistoryPages([p2, { ...p1, nextAfterMessageId: 'x' }]).queuedMessages).toEqual([]);
  });
});

const chunk = (streamId: string, position: number[], items: unknown[], over: Record<string, unknown> = {}) => ({
  event: 'ai_chunk_broadcast',
  streamId,
  streamStep: position[0],
  streamEpoch: position[1],
  streamAttempt: position[2],
  messageStreamIndex: position[3],
  messagesUntilNow: items,
  contentStartIndex: 0,
  agentSession: record(),
  ...over,
});
const texts = (rows: SessionMessage[]) => rows.map((r) => r.content.map((c) => c.text).join('|'));

describe('createLiveSession', () => {
  it('ignores a chunk with a lower streamAttempt at the same step', () => {
    const live = createLiveSession(SID);
    expect(live.handle(chunk('s1', [1, 0, 2, 0], [{ content: 'attempt 2' }]))).toBe(true);
    expect(live.handle(chunk('s1', [1, 0, 1, 5], [{ content: 'attempt 1' }]))).toBe(false);
    expect(live.handle(chunk('s1', [1, 0, 2, 0], [{ content: 'again' }]))).toBe(false);
    expect(live.handle(chunk('s1', [1, 0, 2, 1], [{ content: 'attempt 2' }, { content: 'more' }]))).toBe(true);
    expect(texts(live.streamRows())).toEqual(['attempt 2|more']);
  });

  it('a final new_message that arrives before the last chunk wins', () => {
    const live = createLiveSession(SID);
    live.handle(chunk('s1', [1, 0, 0, 0], [{ content: 'par' }]));
    live.handle({ event: 'new_message', ...msg('m1', { streamId: 's1', content: [{ type: 'text', text: 'final' }] }) });
    expect(live.handle(chunk('s1', [1, 0, 0, 1], [{ content: 'partial' }]))).toBe(false);
    expect(live.streamRows()).toEqual([]);
    const merged = mergeSessionHistoryPages(live.reconcile([page([])]));
    expect(texts(merged.messages)).toEqual(['final']);
  });

  it('a newer generation clears the rows; generation 0 and foreign records are refused', () => {
    const live = createLiveSession(SID, { workspaceId: WS });
    live.handle(chunk('s1', [1, 0, 0, 0], [{ content: 'old' }]));
    expect(live.handle(chunk('s2', [1, 0, 0, 0], [{ content: 'x' }], { agentSession: record({ generation: 0 }) }))).toBe(false);
    expect(live.handle(chunk('s2', [1, 0, 0, 0], [{ content: 'x' }], { agentSession: record({ workspaceId: 'other' }) }))).toBe(false);
    expect(live.handle({ event: 'agent_session_snapshot', snapshot: record({ generation: 2, outputCursor: 0 }) })).toBe(true);
    expect(live.streamRows()).toEqual([]);
    expect(live.handle(chunk('s1', [2, 0, 0, 0], [{ content: 'gen1 late' }]))).toBe(false);
  });

  it('a terminal record stops the rows streaming and cuts off later events', () => {
    const live = createLiveSession(SID);
    live.handle(chunk('s1', [1, 0, 0, 0], [{ content: 'a' }]));
    expect(live.streamRows()[0].isStreaming).toBe(true);
    live.handle({ event: 'agent_session_snapshot', snapshot: record({ state: 'completed', outputCursor: 4 }) });
    expect(live.streamRows()[0].isStreaming).toBe(false);
    expect(live.handle(chunk('s3', [5, 0, 0, 0], [{ content: 'late' }], { agentSession: record({ outputCursor: 3 }) }))).toBe(false);
  });

  it('an unsolicited snapshot removes rows of completed steps and refuses chunks at or below them', () => {
    const live = createLiveSession(SID);
    live.handle(chunk('s1', [1, 0, 0, 0], [{ content: 'one' }]));
    live.handle(chunk('s2', [2, 0, 0, 0], [{ content: 'two' }], { agentSession: record({ outputCursor: 2 }) }));
    live.handle({ event: 'agent_session_snapshot', requestId: 'r', snapshot: record({ outputCursor: 2, completedSteps: 1 }) });
    expect(live.streamRows()).toHaveLength(2);
    live.handle({ event: 'agent_session_snapshot', snapshot: record({ outputCursor: 2, completedSteps: 1 }) });
    expect(texts(live.streamRows())).toEqual(['two']);
    expect(live.handle(chunk('s4', [1, 0, 0, 0], [{ content: 'x' }], { agentSession: record({ outputCursor: 3 }) }))).toBe(false);
  });

  it('builds content from contentStartIndex with tool, plan and question texts', () => {
    const live = createLiveSession(SID);
    const items = [
      { content: 'skipped' },
      { msgType: 'tool_use', name: 'web_fetch', argsSummary: 'example.com' },
      { msgType: 'tool_use', argsSummary: 'only args' },
      { msgType: 'tool_result', name: 'web_fetch', resultSummary: 'timeout', isError: true },
      { todos: [{ status: 'completed', content: 'a' }, { status: 'in_progress', content: 'b' }, { content: 'c' }] },
      { todos: [] },
      { msgType: 'askUser', content: 'Which?', questionId: 'q1' },
    ];
    live.handle(chunk('s1', [1, 0, 0, 0], items, { contentStartIndex: 1 }));
    const [row] = live.streamRows();
    expect(row).toMatchObject({ id: 's1', revision: 0, role: 'assistant', isStreaming: true });
    expect(row.content.map((c) => c.text)).toEqual([
      'web_fetch: example.com',
      'only args',
      'web_fetch: Error \u2014 timeout',
      '[x] ~~a~~\n[>] b\n[ ] c',
      'Plan updated',
      'Which?',
    ]);
    expect(row.content[5]).toMatchObject({ msgType: 'ask_user', questionId: 'q1' });
    expect(live.handle(chunk('s1', [1, 0, 0, 1], items, { contentStartIndex: items.length + 1 }))).toBe(false);
    expect(live.handle(chunk('s1', [1, 0, 0, 1], items, { contentStartIndex: items.length }))).toBe(true);
    expect(live.streamRows()[0].content).toEqual([]);
  });

  it('drops a queued user message not above the newest received one', () => {
    const live = createLiveSession(SID);
    live.reconcile([page([msg('u5', { role: 'user' })])]);
    expect(live.handle({ event: 'new_message', ...msg('u4', { role: 'user', receivedAt: null }) })).toBe(false);
    expect(live.handle({ event: 'new_message', ...msg('u6', { role: 'user', receivedAt: null }) })).toBe(true);
  });

  it('keeps a retained buffer through a reconcile that already shows it', () => {
    const live = createLiveSession(SID);
    live.setFetching(true);
    live.handle({ event: 'new_message', ...msg('m', { revision: 2 }) });
    const release = live.retain();
    live.reconcile([page([msg('m', { revision: 2 })])]);
    expect(live.buffered()).toHaveLength(1);
    release();
    live.reconcile([page([msg('m', { revision: 2 })])]);
    expect(live.buffered()).toHaveLength(0);
  });
});

describe('formatSessionFormAnswer', () => {
  const fields = [
    { type: 'text', name: 'goal', label: 'Goal\nin *short*' },
    { type: 'select', name: 'tone', label: 'Tone', options: [{ value: 'f', label: 'Formal' }] },
    { type: 'chips', name: 'tags', label: 'Tags', options: [{ value: 'a', label: 'Alpha' }, { value: 'b', label: 'Beta' }] },
    { type: 'number', name: 'n', label: 'Count' },
    { type: 'toggle', name: 'ok', label: 'Send' },
  ];
  it('quotes labels, maps option labels, joins chips and escapes markdown', () => {
    const answer = JSON.stringify({ goal: '1) ship_it [now] (soon)', tone: 'f', tags: ['a', 'b'], n: 3, ok: false });
    expect(formatSessionFormAnswer(answer, fields)).toBe(
      ['> Goal\n> in \\*short\\*\n1\\) ship\\_it \\[now] (soon)', '> Tone\nFormal', '> Tags\nAlpha, Beta', '> Count\n3', '> Send\nfalse'].join('\n\n'),
    );
  });
  it('lists labels alone when nothing has a value, and leaves other answers alone', () => {
    expect(formatSessionFormAnswer(JSON.stringify({ goal: '', tags: [] }), fields.slice(0, 3))).toBe('> Goal\n> in \\*short\\*\n\n> Tone\n\n> Tags');
    expect(formatSessionFormAnswer('plain', fields)).toBe('plain');
    expect(formatSessionFormAnswer('{"goal":"x"}', [])).toBe('{"goal":"x"}');
  });
});
