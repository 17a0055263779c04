import { EMessageCategory, EMessageRole, EMessageType, type ContentItem, type Message } from '@/lib/messages';
import { getTaskActivityContent, getTaskBodyContent, isFastPath, isTaskAnswerCurrent, isTaskPreparing, isTaskWorking } from './task';

const session = (state: string) => ({ version: 1, workspaceId: 'w', sessionId: 's', generation: 1, outputCursor: 1, state });
const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: EMessageType.Text, text: value, ...extra });
const agent = (content: ContentItem[], extra: Partial<Message> = {}): Message => ({ id: 'a', role: EMessageRole.Assistant, content, timestamp: '2026-01-10T10:00:00Z', ...extra });

const note = (extra: Partial<ContentItem> = {}) => text('Routing to an agent', { msgType: 'router_rationale', ...extra });
const start = (label = 'Step') => text(label, { msgType: 'step_start' });
const update = (value = 'update') => text(value, { msgType: 'step_update' });
const end = () => text('', { msgType: 'step_end' });
const code = (): ContentItem => ({ type: EMessageType.Code, code: 'x = 1' });
const result = (): ContentItem => ({ type: EMessageType.CodeResult, output: '1', outcome: 'OUTCOME_OK' });
const thinking = (): ContentItem => ({ type: EMessageType.Thinking, text: 'hmm' });

const bodyTexts = (message: Message) => getTaskBodyContent(message).map((item) => item.text ?? item.type);

describe('task predicates', () => {
  it('reads quick answers, preparation and work', () => {
    expect(isFastPath(agent([note({ routingRoute: 'fast_path' })]))).toBe(true);
    expect(isFastPath(agent([note({ routingRoute: 'agent_loop' })]))).toBe(false);
    expect(isTaskPreparing(agent([note({ executionStarted: false })]))).toBe(true);
    expect(isTaskPreparing(agent([note({ executionStarted: true })]))).toBe(false);
    expect(isTaskWorking(agent([], { agentSession: session('waiting') }))).toBe(true);
    expect(isTaskWorking(agent([], { agentSession: session('paused'), isEphemeral: true }))).toBe(false);
    expect(isTaskWorking(agent([], { isEphemeral: true }))).toBe(true);
    expect(isTaskWorking(agent([], { isEphemeral: true, category: EMessageCategory.Error }))).toBe(false);
    expect(isTaskWorking(agent([]))).toBe(false);
  });

  it.each<[string, ContentItem[], boolean]>([
    ['an answer still streaming after the steps', [start(), end(), text('Ans', { isComplete: false })], true],
    ['no answer', [start(), end()], false],
    ['a blank answer', [start(), end(), text('  ', { isComplete: false })], false],
    ['an answer inside an open step', [start(), text('Ans', { isComplete: false })], false],
    ['an answer before a later step', [text('Ans', { isComplete: false }), start()], false],
    ['a finished answer without thinking times', [start(), end(), text('Ans', { isComplete: true })], false],
    ['a streaming answer whose thinking completed before the note began', [note({ thinkingStartedAt: '2026-01-10T10:00:09Z' }), text('Ans', { isComplete: false, thinkingCompletedAt: '2026-01-10T10:00:05Z' })], false],
    ['a finished answer whose thinking ended after the note began', [note({ thinkingStartedAt: '2026-01-10T10:00:01Z' }), text('Ans', { msgType: 'answer', isComplete: true, thinkingCompletedAt: '2026-01-10T10:00:05Z' })], true],
    ['a finished answer from an earlier round', [note({ thinkingStartedAt: '2026-01-10T10:00:09Z' }), text('Ans', { isComplete: true, thinkingCompletedAt: '2026-01-10T10:00:05Z' })], false],
  ])('the answer is current: %s -> %s', (_name, content, expected) => {
    expect(isTaskAnswerCurrent(agent(content))).toBe(expected);
  });

  it('counts a waiting session only where the caller asks', () => {
    const waiting = agent([text('Ans', { isComplete: true })], { agentSession: session('waiting') });
    expect(isTaskAnswerCurrent(waiting)).toBe(false);
    expect(isTaskAnswerCurrent(waiting, { waitingCounts: true })).toBe(true);
  });
});

describe('task body', () => {
  const activity = [start('Search'), update('q'), end(), thinking()];

  it('always drops the routing note', () => {
    expect(bodyTexts(agent([note(), text('Hi')]))).toEqual(['Hi']);
  });

  it('drops the activity of a completed task, and its code once there is answer text', () => {
    const done = agent([note(), ...activity, code(), result(), text('Answer')], { agentSession: session('completed') });
    expect(bodyTexts(done)).toEqual(['Answer']);
    expect(getTaskActivityContent(done).map((item) => item.msgType ?? item.type)).toEqual(['router_rationale', 'step_start', 'step_update', 'step_end', 'thinking', 'code', 'code_result']);
  });

  it('keeps the code of a completed task with no answer text', () => {
    const done = agent([...activity, code()], { agentSession: session('completed') });
    expect(getTaskBodyContent(done).map((item) => item.type)).toEqual([EMessageType.Code]);
  });

  it('keeps the activity of a running task until its answer is current', () => {
    const running = agent([note(), ...activity], { agentSession: session('running') });
    expect(bodyTexts(running)).toEqual(['Search', 'q', '', 'hmm']);
    const answering = agent([note(), ...activity, text('Ans', { isComplete: false })], { agentSession: session('running') });
    expect(bodyTexts(answering)).toEqual(['Ans']);
  });

  it('drops the activity of a quick answer, working or done, but not its code', () => {
    const quick = agent([note({ routingRoute: 'fast_path' }), ...activity, code(), text('Ans')], { isEphemeral: true });
    expect(bodyTexts(quick)).toEqual(['code', 'Ans']);
  });

  it('keeps a failed task whole (its steps explain the failure)', () => {
    const failed = agent([...activity, text('Partial')], { agentSession: session('failed') });
    expect(bodyTexts(failed)).toEqual(['Search', 'q', '', 'hmm', 'Partial']);
  });
});
