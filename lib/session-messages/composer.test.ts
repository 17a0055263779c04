import { act, renderHook } from '@testing-library/react';

import type { WorkSessionControls } from '@/lib/agent-sessions';
import { UserStore } from '@/lib/storage';

import { mergeSubmissions, useWorkSessionComposer } from './composer';
import { composerStore, type SessionSubmission } from './composerStore';
import type { SessionMessage } from './types';

const row = (id: string, over: Partial<SessionMessage> = {}): SessionMessage => ({
  id,
  revision: 1,
  createdAt: '2026-01-01T00:00:00Z',
  receivedAt: '2026-01-01T00:00:00Z',
  role: 'assistant',
  content: [],
  ...over,
});
const submission = (requestId: string, afterId: string | null | undefined): SessionSubmission => ({
  requestId,
  text: requestId,
  attachments: [],
  createdAt: '2026-01-01T00:00:01Z',
  status: 'pending',
  selection: null,
  selectionVersion: 0,
  afterId,
});

describe('mergeSubmissions', () => {
  const messages = [row('a'), row('u', { role: 'user', clientSubmissionId: 'req-u' }), row('s', { streamId: 'stream-1', isStreaming: true })];
  it.each([
    ['after the row it was sent after', 'a', ['a', 'submission:x', 'u', 's']],
    ['after a user row named by its submission id', 'req-u', ['a', 'u', 'submission:x', 's']],
    ['after a streamed row named by its stream', 'stream-1', ['a', 'u', 's', 'submission:x']],
    ['at the top for null', null, ['submission:x', 'a', 'u', 's']],
    ['before the first streaming row when unknown', undefined, ['a', 'u', 'submission:x', 's']],
    ['before the first streaming row when the named row is gone', 'gone', ['a', 'u', 'submission:x', 's']],
  ])('places a submission %s', (_name, afterId, ids) => {
    expect(mergeSubmissions(messages, [submission('x', afterId)], 'me').map((m) => m.id)).toEqual(ids);
  });

  it('keeps two submissions after the same row in the order they were sent', () => {
    expect(mergeSubmissions(messages, [submission('x', 'a'), submission('y', 'a')], 'me').map((m) => m.id)).toEqual(['a', 'submission:x', 'submission:y', 'u', 's']);
  });
});


const readySnapshot = {
  version: 1,
  workspaceId: 'ws-1',
  sessionId: 'sess-1',
  generation: 1,
  outputCursor: 1,
  state: 'running',
  commands: { nudge: true, answer: false, pause: true, stop: true, resume: false },
  modelSelection: { status: 'ready', available: true, pending: false, inputCursor: 0, appliedCursor: 0, effective: { mode: 'auto', reasoningEffort: 'medium' } },
};

function fakeControls(over: Partial<WorkSessionControls> = {}): WorkSessionControls {
  return {
    scope: '[]',
    ready: true,
    isConnected: true,
    snapshot: readySnapshot as unknown as WorkSessionControls['snapshot'],
    error: null,
    pending: null,
    unconfirmed: null,
    sendResult: null,
    checkingResume: false,
    sendRequestId: null,
    execute: jest.fn(() => true),
    sendMessage: jest.fn(() => true),
    answerQuestion: jest.fn(() => Promise.resolve()),
    confirmMessage: jest.fn(),
    refresh: jest.fn(),
    retry: jest.fn(),
    ...over,
  };
}

describe('useWorkSessionComposer', () => {
  beforeEach(() => {
    composerStore.clearForTests();
    UserStore.setItem({ id: 'me' });
  });

  const mount = (controls: WorkSessionControls, messages: SessionMessage[] = [row('a')]) =>
    renderHook(({ c, m }) => useWorkSessionComposer('ws-1', 'sess-1', c, m, false, () => Promise.resolve({ messages: [], queuedMessages: [] }), { loaded: true, loadFailed: false }), {
      initialProps: { c: controls, m: messages },
    });

  it('sends the trimmed draft once, clears it, and lists the submission after the last row', () => {
    const controls = fakeControls();
    const hook = mount(controls);
    act(() => hook.result.current.setDraft('  steer left  '));
    expect(hook.result.current.canSend).toBe(true);
    act(() => void hook.result.current.send());
    expect(controls.sendMessage).toHaveBeenCalledTimes(1);
    expect((controls.sendMessage as jest.Mock).mock.calls[0].slice(0, 3)).toEqual(['steer left', expect.any(String), false]);
    expect(hook.result.current.draft).toBe('');
    expect(hook.result.current.messages.map((m) => m.submission?.status ?? m.id)).toEqual(['a', 'pending']);
    expect(hook.result.current.canSend).toBe(false);
  });

  it('an unconfirmed submission blocks sending until retry resends it under the same request id', () => {
    const controls = fakeControls();
    const hook = mount(controls);
    act(() => hook.result.current.setDraft('one'));
    act(() => void hook.result.current.send());
    const requestId = (controls.sendMessage as jest.Mock).mock.calls[0][1];
    hook.rerender({ c: { ...controls, sendResult: { requestId, outcome: 'unconfirmed' } }, m: [row('a')] });
    act(() => hook.result.current.setDraft('two'));
    expect(hook.result.current.canSend).toBe(false);
    expect(hook.result.current.canRetry).toBe(true);
    act(() => void hook.result.current.retry());
    expect((controls.sendMessage as jest.Mock).mock.calls[1].slice(0, 3)).toEqual(['one', requestId, true]);
  });

  it('a rejected submission returns its text to an empty composer', () => {
    const controls = fakeControls();
    const hook = mount(controls);
    act(() => hook.result.current.setDraft('refused'));
    act(() => void hook.result.current.send());
    const requestId = (controls.sendMessage as jest.Mock).mock.calls[0][1];
    hook.rerender({ c: { ...controls, sendResult: { requestId, outcome: 'rejected' } }, m: [row('a')] });
    expect(hook.result.current.draft).toBe('refused');
    expect(hook.result.current.rejected).toEqual([]);
  });

  it('the history showing the message accepts the submission and confirms it to the channel', () => {
    const controls = fakeControls();
    const hook = mount(controls);
    act(() => hook.result.current.setDraft('arrives'));
    act(() => void hook.result.current.send());
    const requestId = (controls.sendMessage as jest.Mock).mock.calls[0][1];
    const arrived = row('u1', { role: 'user', authorId: 'me', clientSubmissionId: requestId, content: [{ type: 'text', text: 'arrives' }] });
    hook.rerender({ c: controls, m: [row('a'), arrived] });
    expect(hook.result.current.messages.map((m) => m.id)).toEqual(['a', 'u1']);
    expect(controls.confirmMessage).toHaveBeenCalledWith(requestId);
  });
});
