import {
  canAnswerSessionQuestion,
  compareAgentSessions,
  hasSessionControl,
  hasSessionQuestion,
  isUsableSnapshot,
  isValidAgentSession,
  isValidModelSelection,
  type AgentSessionSnapshot,
} from './session';

const record = (patch: Record<string, unknown> = {}) => ({ version: 1, workspaceId: 'w1', sessionId: 's1', generation: 2, outputCursor: 5, ...patch });
const flags = { nudge: true, answer: true, pause: true, stop: true, resume: true };
const snapshot = (patch: Partial<AgentSessionSnapshot> = {}): AgentSessionSnapshot => ({ ...record(), state: 'running', acceptedCursor: 1, commands: flags, ...patch });

describe('which of two session records is newer', () => {
  it.each([
    ['a higher generation wins even with a smaller cursor', record({ generation: 3, outputCursor: 0 }), record({ generation: 2, outputCursor: 9 }), 'newer'],
    ['a lower generation loses even with a larger cursor', record({ generation: 2, outputCursor: 9 }), record({ generation: 3, outputCursor: 0 }), 'older'],
    ['same generation: the larger cursor wins', record({ outputCursor: 6 }), record(), 'newer'],
    ['same generation and cursor: not older', record(), record(), 'same'],
    ['another session of the same generation never replaces', record({ sessionId: 's2', outputCursor: 99 }), record(), 'older'],
    ['another workspace never replaces', record({ workspaceId: 'w2', generation: 9 }), record(), 'older'],
    ['generation 0 is invalid and never replaces', record({ generation: 0 }), record({ generation: 1 }), 'older'],
    ['a fractional generation is invalid', record({ generation: 2.5 }), record(), 'older'],
  ])('%s', (_name, a, b, expected) => {
    const result = compareAgentSessions(a, b);
    expect(result < 0 ? 'older' : result > 0 ? 'newer' : 'same').toBe(expected);
  });

  it.each([
    ['version 2', record({ version: 2 })],
    ['generation 0', record({ generation: 0 })],
    ['a negative cursor', record({ outputCursor: -1 })],
    ['an unsafe generation', record({ generation: Number.MAX_SAFE_INTEGER + 1 })],
    ['an empty workspace id', record({ workspaceId: '' })],
    ['no session id', record({ sessionId: undefined })],
  ])('a record with %s is invalid', (_name, r) => {
    expect(isValidAgentSession(r)).toBe(false);
  });
});

describe('what a snapshot allows', () => {
  it('is usable only with a known state and five boolean command flags', () => {
    expect(isUsableSnapshot(snapshot())).toBe(true);
    expect(isUsableSnapshot(snapshot({ state: 'sleeping' }))).toBe(false);
    expect(isUsableSnapshot(snapshot({ commands: { ...flags, resume: 'yes' as unknown as boolean } }))).toBe(false);
    expect(isUsableSnapshot(snapshot({ commands: { nudge: true, answer: true, pause: true, stop: true } }))).toBe(false);
  });

  it.each([
    ['pause while running', snapshot(), 'pause', true],
    ['pause while waiting', snapshot({ state: 'waiting' }), 'pause', true],
    ['pause while paused', snapshot({ state: 'paused' }), 'pause', false],
    ['resume while paused', snapshot({ state: 'paused' }), 'resume', true],
    ['resume while running', snapshot(), 'resume', false],
    ['stop while paused', snapshot({ state: 'paused' }), 'stop', true],
    ['stop once completed', snapshot({ state: 'completed' }), 'stop', false],
    ['stop without the flag', snapshot({ commands: { ...flags, stop: false } }), 'stop', false],
  ] as const)('%s: %s', (_name, s, command, allowed) => {
    expect(hasSessionControl(s, command)).toBe(allowed);
  });

  it('asks a question only with a real id, a known kind and a live state', () => {
    const asking = snapshot({ questionId: 'q1', questionKind: 'question', questionDetailsStatus: 'ready' });
    expect(hasSessionQuestion(asking)).toBe(true);
    expect(hasSessionQuestion({ ...asking, questionId: '00000000-0000-0000-0000-000000000000' })).toBe(false);
    expect(hasSessionQuestion({ ...asking, questionKind: 'poll' })).toBe(false);
    expect(hasSessionQuestion({ ...asking, state: 'failed' })).toBe(false);
    expect(canAnswerSessionQuestion(asking, { questionId: 'q1', text: 'Blue' })).toBe(true);
    expect(canAnswerSessionQuestion(asking, { questionId: 'q1', text: '  ' })).toBe(false);
    expect(canAnswerSessionQuestion(asking, { questionId: 'q0', text: 'Blue' })).toBe(false);
    expect(canAnswerSessionQuestion({ ...asking, questionDetailsStatus: 'loading' }, { questionId: 'q1', text: 'Blue' })).toBe(false);
    const approval = { ...asking, questionKind: 'approval' };
    expect(canAnswerSessionQuestion(approval, { questionId: 'q1', approved: false })).toBe(true);
    expect(canAnswerSessionQuestion(approval, { questionId: 'q1', text: 'yes' })).toBe(false);
  });

  it.each([
    [{ mode: 'auto', reasoningEffort: 'high' }, true],
    [{ mode: 'auto', reasoningEffort: 'high', defaultConnectionId: 'A1B2C3D4-0000-4000-8000-000000000001' }, true],
    [{ mode: 'auto', reasoningEffort: 'high', defaultConnectionId: '00000000-0000-0000-0000-000000000000' }, false],
    [{ mode: 'auto', reasoningEffort: 'high', defaultConnectionId: 'not-a-uuid' }, false],
    [{ mode: '  ', reasoningEffort: 'high' }, false],
    [{ mode: 'auto', reasoningEffort: ' high' }, false],
    [{ mode: 'auto', reasoningEffort: 'hi\tgh' }, false],
    [{ mode: 'x'.repeat(129), reasoningEffort: 'high' }, false],
  ])('model selection %# (%j) is valid: %s', (selection, valid) => {
    expect(isValidModelSelection(selection)).toBe(valid);
  });
});
