import { EMessageRole, responseSlotId, type Message } from '@/lib/messages';

import { answerRouteOf, canStopMessage, regenerateTargetOf, stopDiscardsIfEmpty, type RowActionContext } from './rowActions';

const ME = '11111111-1111-4111-8111-111111111111';
const OTHER = '22222222-2222-4222-8222-222222222222';
const ROOT = '0190a000-0000-7000-8000-000000000001';
const ASKED = '0190a000-0000-7000-8000-000000000002';
const SESSION = { version: 1, workspaceId: 'w1', sessionId: 's1', generation: 1, outputCursor: 0, state: 'running' };

const base = (over: Partial<Message>): Message => ({ id: ASKED, role: EMessageRole.User, content: [], timestamp: '2026-01-01T10:00:00Z', ...over });
const slot = (over: Partial<Message> = {}) =>
  base({ id: responseSlotId(ASKED), role: EMessageRole.Assistant, isEphemeral: true, threadRootId: ROOT, triggeringMessageId: ASKED, ...over });

const ctx = (over: Partial<RowActionContext> = {}): RowActionContext => ({ currentUserId: ME, isMember: true, activeAiResponses: new Set([ASKED]), ...over });

describe('who gets Stop', () => {
  it.each<[string, Message, RowActionContext, boolean]>([
    ['a streaming answer in a thread whose trigger is in progress', slot(), ctx(), true],
    ['the trigger read from the slot id when the message names none', slot({ triggeringMessageId: undefined }), ctx(), true],
    ['an answer whose trigger is not in progress', slot(), ctx({ activeAiResponses: new Set() }), false],
    ['a stored answer', slot({ isEphemeral: false }), ctx(), false],
    ['an answer outside a thread', slot({ threadRootId: null }), ctx(), false],
    ['an answer with an agent session', slot({ agentSession: SESSION }), ctx(), false],
    ['someone who is not a confirmed member', slot(), ctx({ isMember: false }), false],
  ])('%s', (_name, message, context, expected) => {
    expect(canStopMessage(message, context)).toBe(expected);
  });

  it('discards an answer only while it has shown nothing', () => {
    expect(stopDiscardsIfEmpty(slot({ content: [{ type: 'text', text: '  ' }] }))).toBe(true);
    expect(stopDiscardsIfEmpty(slot({ content: [{ type: 'text', text: 'Half an answer' }] }))).toBe(false);
    expect(stopDiscardsIfEmpty(slot({ content: [{ type: 'code', code: 'print(1)' }] }))).toBe(false);
  });
});

describe('who gets Regenerate, and what it regenerates', () => {
  const answer = (over: Partial<Message> = {}) =>
    base({ id: '0190a000-0000-7000-8000-000000000003', role: EMessageRole.Assistant, triggeringMessageId: ASKED, triggeringUserId: ME, ...over });
  it.each<[string, Message, RowActionContext, string | null]>([
    ['my own stored message regenerates its answer', base({ userId: ME }), ctx(), ASKED],
    ['my message still being sent', base({ userId: ME, isEphemeral: true }), ctx(), null],
    ["someone else's message", base({ userId: OTHER }), ctx(), null],
    ['an answer to my message regenerates my message', answer(), ctx(), ASKED],
    ["an answer to someone else's message", answer({ triggeringUserId: OTHER }), ctx(), null],
    ['a deleted message', base({ userId: ME, isDeleted: true }), ctx(), null],
    ['the greeting placeholder', answer({ id: '1' }), ctx(), null],
    ['a visitor who is not a confirmed member', base({ userId: ME }), ctx({ isMember: false }), null],
    ['nobody signed in', base({ userId: ME }), ctx({ currentUserId: null }), null],
  ])('%s', (_name, message, context, expected) => {
    expect(regenerateTargetOf(message, context)).toBe(expected);
  });
});

describe('where an answer goes', () => {
  it('goes through the agent session when the message has one', () => {
    expect(answerRouteOf(slot({ agentSession: SESSION }), 'q1', 'Yes', { isMember: true })).toEqual({
      kind: 'session',
      workspaceId: 'w1',
      sessionId: 's1',
      command: { kind: 'answer', questionId: 'q1', text: 'Yes' },
    });
  });

  it('asks for a reload when the session question has no id', () => {
    expect(answerRouteOf(slot({ agentSession: SESSION }), undefined, 'Yes', { isMember: true })).toEqual({
      kind: 'refused',
      reason: 'Reload the task to answer its current question.',
    });
  });

  it('goes through the chat stream with the triggering id otherwise', () => {
    expect(answerRouteOf(slot(), 'q1', 'Yes', { isMember: true })).toEqual({ kind: 'chat', triggeringMessageId: ASKED, questionId: 'q1' });
    expect(answerRouteOf(slot(), 'q1', 'Yes', { isMember: false }).kind).toBe('refused');
  });
});
