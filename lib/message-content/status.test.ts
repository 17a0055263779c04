import { EMessageRole, EMessageType, type ContentItem, type Message } from '@/lib/messages';
import { formatWorkDuration, getTaskElapsedMs, getTaskEndPoint, getTaskExpansion, getTaskStateLabel, getTaskStatus } from './status';

const T0 = Date.parse('2026-01-10T10:00:00.000Z');
const iso = (offsetMs: number) => new Date(T0 + offsetMs).toISOString();
const session = (extra: Record<string, unknown> = {}) => ({ version: 1, workspaceId: 'w', sessionId: 's', generation: 1, outputCursor: 0, state: 'running', ...extra });
const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: EMessageType.Text, text: value, ...extra });
const agent = (extra: Partial<Message> = {}): Message => ({ id: 'a', role: EMessageRole.Assistant, content: [], timestamp: iso(0), ...extra });

describe('formatWorkDuration', () => {
  it.each([
    [0, '0s'],
    [59_999, '59s'],
    [60_000, '1m 0s'],
    [61_000, '1m 1s'],
    [3_725_400, '62m 5s'],
  ])('%i ms reads %s', (ms, expected) => {
    expect(formatWorkDuration(ms)).toBe(expected);
  });
});

describe('task status labels', () => {
  it.each([
    ['waiting', undefined, null, 'Work is continuing in the background.'],
    ['paused', 'Paused by the user. Later.', 'Work is stopped by the user', 'Your progress is saved. Resume when you’re ready.'],
    ['paused', 'Out of credits', 'Work is paused', 'Out of credits'],
    ['stopped', 'Stopped by the user.', 'Work is stopped by the user', 'Your work so far is saved. Restart to try again.'],
    ['stopped', 'Timed out', 'Work stopped', 'Your work so far is saved. Restart to try again.'],
    ['failed', 'Tool crashed', 'Work could not finish', 'Tool crashed'],
  ])('%s (%s)', (state, reason, label, explanation) => {
    expect(getTaskStateLabel(state, reason)).toEqual({ label, explanation });
  });

  it('has no state label for a running or completed task', () => {
    expect(getTaskStateLabel('running')).toBeNull();
    expect(getTaskStateLabel('completed')).toBeNull();
  });
});

describe('elapsed time and its end point', () => {
  it('counts from the session start and stops at its completion once work is over', () => {
    const done = agent({ agentSession: session({ state: 'completed', startedAt: iso(0), completedAt: iso(61_000) }), content: [text('Answer')] });
    const end = getTaskEndPoint(done, { now: T0 + 999_999 });
    expect(end).toBe(T0 + 61_000);
    expect(getTaskStatus(done, { now: T0 + 999_999 }).label).toBe('Worked for 1m 1s');
    const quick = agent({ agentSession: session({ state: 'completed', startedAt: iso(0), completedAt: iso(59_000) }), content: [text('Answer')] });
    expect(getTaskStatus(quick, { now: T0 + 999_999 }).label).toBe('Worked for 59s');
  });

  it('adds the time since the session resumed to its reported work time', () => {
    const running = agent({ agentSession: session({ workTiming: { elapsedMs: 30_000, startedAt: iso(10_000) } }) });
    expect(getTaskElapsedMs(running, T0 + 40_000)).toBe(60_000);
    // A clock behind the session start adds nothing.
    expect(getTaskElapsedMs(running, T0)).toBe(30_000);
  });

  it('stops at the thinking end of a streaming answer, else at when it was first seen', () => {
    const streaming = agent({ agentSession: session({ startedAt: iso(0) }), content: [text('Partial', { isComplete: false })] });
    expect(getTaskEndPoint(streaming, { now: T0 + 90_000, answerSeenAt: T0 + 20_000 })).toBe(T0 + 20_000);
    const finished = agent({ agentSession: session({ startedAt: iso(0) }), content: [text('', { msgType: 'router_rationale', thinkingStartedAt: iso(1000) }), text('Done', { isComplete: true, thinkingCompletedAt: iso(5000) })] });
    expect(getTaskEndPoint(finished, { now: T0 + 90_000 })).toBe(T0 + 5000);
  });

  it('times a finished quick answer by its thinking, and does not time one read back without any', () => {
    const note = text('', { msgType: 'router_rationale', routingRoute: 'fast_path', thinkingStartedAt: iso(0) });
    const timed = agent({ content: [note, text('Answer', { isComplete: true, thinkingCompletedAt: iso(4000) })] });
    expect(getTaskStatus(timed, { now: T0 + 86_400_000 }).label).toBe('Worked for 4s');
    const untimed = agent({ content: [text('', { msgType: 'router_rationale', routingRoute: 'fast_path' }), text('Answer', { isComplete: true })] });
    expect(getTaskStatus(untimed, { now: T0 + 86_400_000, answerSeenAt: T0 + 86_400_000 }).label).toBe('Work completed');
  });

  it('runs to now while working', () => {
    const running = agent({ agentSession: session({ startedAt: iso(0) }), content: [text('', { msgType: 'step_start' })] });
    const status = getTaskStatus(running, { now: T0 + 5_000 });
    expect(status).toMatchObject({ working: true, status: 'running', label: 'Working for 5s', ticking: true });
  });
});

describe('getTaskStatus while working', () => {
  it.each<[string, Partial<Message>, string]>([
    ['a preparing task', { agentSession: session(), content: [text('Routing', { msgType: 'router_rationale', executionStarted: false })] }, 'Thinking...'],
    [
      'a quick answer on a step',
      { isEphemeral: true, content: [text('', { msgType: 'router_rationale', routingRoute: 'fast_path' }), text('Searching the web', { msgType: 'step_start' })] },
      'Searching the web',
    ],
    [
      'a quick answer with only a tool line',
      { isEphemeral: true, content: [text('', { msgType: 'router_rationale', routingRoute: 'fast_path' }), text('web_search: corvessa pricing', { msgType: 'tool_use' })] },
      'web_search',
    ],
    ['a quick answer with nothing yet', { isEphemeral: true, content: [text('', { msgType: 'router_rationale', routingRoute: 'fast_path' })] }, 'Thinking...'],
    ['a streaming answer without steps or timing', { agentSession: session(), content: [text('Here', { isComplete: false })] }, 'Done'],
  ])('%s reads %s', (_name, extra, label) => {
    expect(getTaskStatus(agent(extra), { now: T0 + 1000 }).label).toBe(label);
  });

  it('waits with the background explanation and the routing note while there is no answer', () => {
    const status = getTaskStatus(agent({ agentSession: session({ state: 'waiting', startedAt: iso(0) }) }), { now: T0 + 2000 });
    expect(status).toMatchObject({ working: true, label: 'Working for 2s', explanation: 'Work is continuing in the background.', showRoutingNote: true });
  });

  it('shows the state after work, with the routing note for a failure', () => {
    const status = getTaskStatus(agent({ agentSession: session({ state: 'failed', reason: 'Out of memory' }), content: [text('Partial')] }), { now: T0 });
    expect(status).toMatchObject({ working: false, status: 'failed', label: 'Work could not finish', explanation: 'Out of memory', showRoutingNote: true });
  });
});

describe('getTaskExpansion', () => {
  const steps = [text('Search', { msgType: 'step_start' }), text('q', { msgType: 'step_update' }), text('', { msgType: 'step_end' })];
  it.each<[string, Partial<Message>, boolean, boolean, boolean]>([
    ['completed with steps', { agentSession: session({ state: 'completed' }), content: [...steps, text('Answer')] }, false, true, false],
    ['working on its answer with saved output', { agentSession: session({ outputCursor: 3 }), content: [...steps, text('Answer', { isComplete: false })] }, false, true, true],
    ['working without an answer', { agentSession: session(), content: steps }, false, false, false],
    ['inside a card', { agentSession: session({ state: 'completed' }), content: [...steps, text('Answer')] }, true, false, false],
    ['completed without steps', { agentSession: session({ state: 'completed' }), content: [text('Answer')] }, false, false, false],
  ])('%s', (_name, extra, inCard, expandable, offersSavedActivity) => {
    expect(getTaskExpansion(agent(extra), inCard)).toEqual({ expandable, offersSavedActivity });
  });
});
