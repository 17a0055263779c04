import { getLiveWorkSessionProgress, getWorkSessionId, mergeReactions, mergeReplyRootWorkSession, mergeServerMessage, mergeWorkSessionSummary, toMicroseconds } from './merge';
import type { ContentItem, Message } from './types';

const ID = '0190b7e2-1c3a-7abc-8def-0123456789ab';

function message(overrides: Partial<Message> = {}): Message {
  return { id: ID, role: 'user', content: [{ type: 'text', text: 'hello', streamIndex: 0 }], timestamp: '2024-07-01T10:00:00+00:00', ...overrides };
}

const session = (overrides: Record<string, unknown> = {}) => ({
  version: 1,
  workspaceId: 'ws',
  sessionId: 's1',
  generation: 1,
  outputCursor: 3,
  state: 'running',
  ...overrides,
});

const like = (user: string) => ({ '👍': { count: 1, users: [user] } });

describe('reaction rule', () => {
  it.each([
    ['later in the 5th/6th fraction digit wins (incoming)', '2024-07-01T10:00:00.123400Z', '2024-07-01T10:00:00.123456Z', 'incoming'],
    ['later in the 5th/6th fraction digit wins (stored)', '2024-07-01T10:00:00.123456Z', '2024-07-01T10:00:00.123450Z', 'stored'],
    ['equal times keep the stored copy', '2024-07-01T10:00:00.123456Z', '2024-07-01T10:00:00.123456Z', 'stored'],
    ['both absent (0) takes the incoming copy', undefined, undefined, 'incoming'],
    ['both unparsable (0) takes the incoming copy', 'soon', 'later', 'incoming'],
    ['a time beats none', undefined, '2024-07-01T10:00:00Z', 'incoming'],
    ['none never beats a time', '2024-07-01T10:00:00Z', undefined, 'stored'],
    ['offsets are honoured', '2024-07-01T12:00:00.000001+02:00', '2024-07-01T10:00:00.000002Z', 'incoming'],
  ])('%s', (_name, storedAt, incomingAt, winner) => {
    const stored = { reactions: like('stored'), updatedAt: storedAt };
    const incoming = { reactions: like('incoming'), updatedAt: incomingAt };
    const merged = mergeReactions(stored, incoming);
    expect(merged).toEqual(winner === 'stored' ? stored : incoming);
  });

  it('a winning copy without reactions keeps the other copy’s', () => {
    expect(mergeReactions({ reactions: like('a'), updatedAt: undefined }, { reactions: undefined, updatedAt: undefined }).reactions).toEqual(like('a'));
  });

  it('reads microseconds from the fraction digits', () => {
    expect(toMicroseconds('1970-01-01T00:00:00.000123Z')).toBe(123);
    expect(toMicroseconds('1970-01-01T00:00:01.5Z')).toBe(1_500_000);
    expect(toMicroseconds('not a time')).toBe(0);
  });
});

describe('server merge', () => {
  it('an older page never reverts an edited message', () => {
    const stored = message({ content: [{ type: 'text', text: 'edited' }], editedAt: '2024-07-01T11:00:00Z', groundingMetadata: { sources: 1 } });
    const older = message({ content: [{ type: 'text', text: 'original' }], editedAt: null, reactions: like('x'), updatedAt: '2024-07-01T12:00:00Z' });
    const merged = mergeServerMessage(stored, older);
    expect(merged.content[0].text).toBe('edited');
    expect(merged.editedAt).toBe('2024-07-01T11:00:00Z');
    expect(merged.groundingMetadata).toEqual({ sources: 1 });
    // Everything else comes from the incoming copy.
    expect(merged.reactions).toEqual(like('x'));
  });

  it('a later edit replaces the content', () => {
    const stored = message({ content: [{ type: 'text', text: 'first edit' }], editedAt: '2024-07-01T11:00:00Z' });
    const later = message({ content: [{ type: 'text', text: 'second edit' }], editedAt: '2024-07-01T11:30:00Z' });
    expect(mergeServerMessage(stored, later).content[0].text).toBe('second edit');
  });

  it('a delete is never cleared', () => {
    const deleted = mergeServerMessage(message({ isDeleted: true }), message({ isDeleted: false }));
    expect(deleted.isDeleted).toBe(true);
    expect(mergeServerMessage(message(), message({ isDeleted: true })).isDeleted).toBe(true);
    expect(mergeServerMessage(message({ isDeleted: true }), message()).isDeleted).toBe(true);
  });

  it('an older agent session keeps the stored copy whole', () => {
    const stored = message({ role: 'assistant', agentSession: session({ generation: 2 }) });
    expect(mergeServerMessage(stored, message({ role: 'assistant', agentSession: session({ generation: 1 }), content: [] }))).toBe(stored);
  });

  it('equal edit times keep the stored content when only the stored copy has a session', () => {
    const stored = message({ role: 'assistant', agentSession: session(), content: [{ type: 'text', text: 'streamed' }] });
    const merged = mergeServerMessage(stored, message({ role: 'assistant', content: [{ type: 'text', text: 'saved' }] }));
    expect(merged.content[0].text).toBe('streamed');
    expect(merged.agentSession).toEqual(session());
  });

  it('stores an incoming copy as it is when there is none, or either is ephemeral', () => {
    const incoming = message({ isDeleted: false });
    expect(mergeServerMessage(undefined, incoming)).toBe(incoming);
    expect(mergeServerMessage(message({ isEphemeral: true, isDeleted: true }), incoming)).toBe(incoming);
  });
});

describe('agent session summary', () => {
  const summary = { responseId: 'r1', revision: 3, state: 'running' };

  it.each([
    ['a usable incoming summary is taken', { agentSession: session() }, { agentSession: session(), agentSessionSummary: summary }, false, summary],
    ['null gives null', { agentSession: session(), agentSessionSummary: summary }, { agentSessionSummary: null }, false, null],
    ['missing keeps the valid stored summary', { agentSession: session(), agentSessionSummary: summary }, {}, false, summary],
    ['missing and authoritative gives none', { agentSession: session(), agentSessionSummary: summary }, {}, true, undefined],
    ['a revision behind the cursor is refused', { agentSession: session(), agentSessionSummary: summary }, { agentSession: session({ outputCursor: 4 }), agentSessionSummary: summary }, false, summary],
    ['another generation drops the stored summary', { agentSession: session(), agentSessionSummary: summary }, { agentSession: session({ generation: 2 }) }, false, undefined],
    ['a stored session that ended while the new one runs drops it', { agentSession: session({ state: 'completed' }), agentSessionSummary: summary }, { agentSession: session() }, false, undefined],
    ['a summary whose state differs is refused', { agentSession: session() }, { agentSession: session(), agentSessionSummary: { ...summary, state: 'paused' } }, false, undefined],
  ])('%s', (_name, stored, incoming, authoritative, expected) => {
    expect(mergeWorkSessionSummary(stored as Partial<Message>, incoming as Partial<Message>, authoritative as boolean)).toEqual(expected);
  });
});

describe('thread root work session', () => {
  const ws = (title?: string) => ({ sessionId: 's1', workspaceId: 'ws', title });
  it.each([
    ['no incoming revision keeps the stored pair', { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 2 }, { replyRootMessageWorkSession: ws('b') }, false, { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 2 }],
    ['no revision on either side, authoritative, sets nothing', {}, {}, true, { replyRootMessageWorkSession: undefined, replyRootMessageWorkSessionRevision: undefined }],
    ['a newer revision replaces', { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 2 }, { replyRootMessageWorkSession: ws('b'), replyRootMessageWorkSessionRevision: 3 }, false, { replyRootMessageWorkSession: ws('b'), replyRootMessageWorkSessionRevision: 3 }],
    ['an older revision does not', { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 4 }, { replyRootMessageWorkSession: ws('b'), replyRootMessageWorkSessionRevision: 3 }, true, { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 4 }],
    ['a newer revision without a session needs authority', { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 1 }, { replyRootMessageWorkSession: null, replyRootMessageWorkSessionRevision: 2 }, false, { replyRootMessageWorkSession: ws('a'), replyRootMessageWorkSessionRevision: 1 }],
    ['the same revision copies only a missing title', { replyRootMessageWorkSession: ws(), replyRootMessageWorkSessionRevision: 2 }, { replyRootMessageWorkSession: { ...ws('named'), extra: 1 }, replyRootMessageWorkSessionRevision: 2 }, true, { replyRootMessageWorkSession: ws('named'), replyRootMessageWorkSessionRevision: 2 }],
  ])('%s', (_name, stored, incoming, authoritative, expected) => {
    expect(mergeReplyRootWorkSession(stored as Partial<Message>, incoming as Partial<Message>, authoritative as boolean)).toEqual(expected);
  });
});

describe('work session progress', () => {
  const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: 'text', text: value, ...extra });
  it('keeps the last plain line outside steps, skipping live-only and typed items', () => {
    const content = [
      text('Looking at the files'),
      text('step', { msgType: 'step_start' }),
      text('inside the step'),
      text('done', { msgType: 'step_end' }),
      text('  Writing the summary  '),
      text('just now', { liveOnly: true }),
      text('the answer', { msgType: 'answer' }),
      text('   '),
    ];
    expect(getLiveWorkSessionProgress(content)).toBe('Writing the summary');
    expect(getLiveWorkSessionProgress(message({ content }))).toBe('Writing the summary');
    expect(getLiveWorkSessionProgress([text('a', { msgType: 'step_start' }), text('b')])).toBeUndefined();
  });

  it('cuts the line to 1024 characters', () => {
    expect(getLiveWorkSessionProgress([text('x'.repeat(2000))])).toHaveLength(1024);
  });

  it('gives the session id of an assistant message with a usable summary', () => {
    const ok = message({ role: 'assistant', agentSession: session(), agentSessionSummary: { responseId: 'r', revision: 2 } });
    expect(getWorkSessionId(ok)).toBe('s1');
    expect(getWorkSessionId({ ...ok, isDeleted: true })).toBeUndefined();
    expect(getWorkSessionId({ ...ok, agentSessionSummary: { responseId: 'r', revision: 4 } })).toBeUndefined();
    const slot = message({ role: 'assistant', isEphemeral: true, agentSession: session(), content: [text('r', { msgType: 'router_rationale', routingRoute: 'agent_loop' })] });
    expect(getWorkSessionId(slot)).toBe('s1');
  });
});
