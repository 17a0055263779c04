import { AnswerQuestions, type AnswerQuestionDeps } from './answerQuestion';

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

function make(overrides: Partial<AnswerQuestionDeps> = {}) {
  let n = 0;
  const send = jest.fn();
  const answers = new AnswerQuestions({
    streamKey: () => 'channel:r::chat',
    isConnected: () => true,
    send,
    t: (_key, english) => english,
    randomUUID: () => `req-${++n}`,
    ...overrides,
  });
  return { answers, send };
}

describe('answerQuestion', () => {
  it('rejects after 20000 ms without a confirmation, and a retry reuses the request id', async () => {
    const { answers, send } = make();
    const first = answers.answer('t1', 'q1', 'yes');
    const caught = first.catch((error: Error) => error.message);
    jest.advanceTimersByTime(19_999);
    answers.onGatewayMessage({ event: 'agent_session_command', requestId: 'other' });
    jest.advanceTimersByTime(1);
    await expect(caught).resolves.toBe('Answer confirmation timed out. Retry to confirm it.');
    const retry = answers.answer('t1', 'q1', 'yes');
    expect(send.mock.calls.map((c) => c[2])).toEqual(['req-1', 'req-1']);
    answers.onGatewayMessage({ event: 'agent_session_command', requestId: 'req-1' });
    await expect(retry).resolves.toBe(true);
    void answers.answer('t1', 'q1', 'yes');
    expect(send.mock.calls[2][2]).toBe('req-2');
  });

  it('shares the pending promise for the same answer and refuses another', async () => {
    const { answers, send } = make();
    const one = answers.answer('t1', 'q1', 'yes');
    expect(answers.answer('t1', 'q1', 'yes')).toBe(one);
    await expect(answers.answer('t1', 'q1', 'no')).rejects.toThrow('Wait for the current answer to be confirmed.');
    answers.onGatewayMessage({ type: 'error', requestId: 'req-1', message: 'Question closed', outcome: 'rejected' });
    await expect(one).rejects.toThrow('Question closed');
    expect(send).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no connection', { isConnected: () => false }, 'q1', 'yes', 'Reconnect before answering this question.'],
    ['no stream', { streamKey: () => undefined }, 'q1', 'yes', 'Reconnect before answering this question.'],
    ['no question id', {}, '', 'yes', 'Reload the task to answer its current question.'],
    ['a blank answer', {}, 'q1', '  ', 'Reload the task to answer its current question.'],
    ['a send that throws', { send: () => { throw new Error(''); } }, 'q1', 'yes', 'Answer could not be sent.'],
  ])('refuses with %s', async (_name, overrides, questionId, answer, text) => {
    const { answers } = make(overrides as Partial<AnswerQuestionDeps>);
    await expect(answers.answer('t1', questionId, answer)).rejects.toThrow(text);
  });

  it('rejects a pending answer when the stream or connection changes', async () => {
    const { answers } = make();
    const pending = answers.answer('t1', 'q1', 'yes');
    answers.interrupt();
    await expect(pending).rejects.toThrow('Answer confirmation was interrupted. Retry to confirm it.');
  });
});
