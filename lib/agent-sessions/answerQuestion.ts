import { useCallback, useContext, useEffect, useLayoutEffect, useState } from 'react';

import { t } from '@/lib/i18n';
import { RealtimeContext } from '@/lib/realtime';

import { randomRequestId } from './commands';
import { GATEWAY_ERROR_KEY } from './controlCommands';
import type { Translate } from './controlTypes';

// Answers to an agent's question: one in flight per conversation, confirmed by the gateway event that carries the
// same request id; a retry of the same answer reuses its request id so the service can tell it apart.

export const ANSWER_CONFIRMATION_TIMEOUT_MS = 20000;

export interface AnswerQuestionDeps {
  streamKey(): string | undefined;
  isConnected(): boolean;
  send(triggeringMessageId: string, questionId: string, requestId: string, answer: unknown): void;
  t: Translate;
  randomUUID?: () => string;
}

interface Pending {
  signature: string;
  requestId: string;
  promise: Promise<boolean>;
  resolve: (value: boolean) => void;
  reject: (error: Error) => void;
  timer: ReturnType<typeof setTimeout>;
}

const isBlank = (answer: unknown) => answer === undefined || answer === null || (typeof answer === 'string' && answer.trim() === '');

export class AnswerQuestions {
  private pending: Pending | null = null;
  private readonly requestIds = new Map<string, string>();

  constructor(private readonly deps: AnswerQuestionDeps) {}

  answer(triggeringMessageId: string, questionId: string | null | undefined, answer: unknown): Promise<boolean> {
    const { t } = this.deps;
    const streamKey = this.deps.streamKey();
    if (!streamKey || !this.deps.isConnected()) {
      return Promise.reject(new Error(t('chats:reconnectBeforeAnsweringThisQuestion', 'Reconnect before answering this question.')));
    }
    if (!questionId || isBlank(answer)) {
      return Promise.reject(new Error(t('chats:reloadTheTaskToAnswerItsCurrentQuestion', 'Reload the task to answer its current question.')));
    }
    const signature = JSON.stringify([streamKey, triggeringMessageId, questionId, answer]);
    if (this.pending) {
      if (this.pending.signature === signature) return this.pending.promise;
      return Promise.reject(new Error(t('chats:waitForTheCurrentAnswerToBeConfirmed', 'Wait for the current answer to be confirmed.')));
    }
    let requestId = this.requestIds.get(signature);
    if (!requestId) {
      requestId = (this.deps.randomUUID ?? randomRequestId)();
      this.requestIds.set(signature, requestId);
    }
    let resolve!: (value: boolean) => void;
    let reject!: (error: Error) => void;
    const promise = new Promise<boolean>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    const timer = setTimeout(
      () => this.settle(new Error(t('chats:answerConfirmationTimedOutRetryToConfirmIt', 'Answer confirmation timed out. Retry to confirm it.'))),
      ANSWER_CONFIRMATION_TIMEOUT_MS,
    );
    this.pending = { signature, requestId, promise, resolve, reject, timer };
    try {
      this.deps.send(triggeringMessageId, questionId, requestId, answer);
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : t('chats:answerCouldNotBeSent', 'Answer could not be sent.');
      this.settle(new Error(message));
    }
    return promise;
  }

  /** Every gateway message of the conversation's stream. */
  onGatewayMessage = (data: unknown): void => {
    const pending = this.pending;
    if (!pending || !data || typeof data !== 'object') return;
    const message = data as Record<string, unknown>;
    if (message.requestId !== pending.requestId) return;
    if (message.event === 'agent_session_command') {
      this.requestIds.delete(pending.signature);
      this.settle(true);
    } else if (message.type === 'error') {
      if (message.outcome === 'rejected') this.requestIds.delete(pending.signature);
      const text = typeof message.message === 'string' && message.message ? message.message : this.deps.t('chats:theAnswerCouldNotBeConfirmed', 'The answer could not be confirmed.');
      this.settle(new Error(text));
    }
  };

  /** The stream or the connection changed under a pending answer. */
  interrupt(): void {
    if (!this.pending) return;
    this.settle(new Error(this.deps.t('chats:answerConfirmationWasInterruptedRetryToConfirmIt', 'Answer confirmation was interrupted. Retry to confirm it.')));
  }

  dispose(): void {
    if (this.pending) clearTimeout(this.pending.timer);
    this.pending = null;
  }

  private settle(outcome: true | Error): void {
    const pending = this.pending;
    if (!pending) return;
    this.pending = null;
    clearTimeout(pending.timer);
    if (outcome === true) pending.resolve(true);
    else pending.reject(outcome);
  }
}

/** The gateway command that answers an agent's question in a conversation. */
export const ANSWER_QUESTION_COMMAND = 'answer_question';

/**
 * Answers questions asked in the conversation of `streamKey`: one in flight, confirmed by the gateway. Leaving the
 * screen, or another stream, interrupts the answer waiting.
 */
export function useAnswerQuestion(streamKey: string | null | undefined) {
  const realtime = useContext(RealtimeContext);
  const [latest] = useState(() => new Latest());
  useLayoutEffect(() => {
    latest.set({ streamKey: streamKey ?? undefined, isConnected: !!realtime?.isConnected, send: realtime?.sendCommand });
  });
  const [answers] = useState(
    () =>
      new AnswerQuestions({
        streamKey: () => latest.current.streamKey,
        isConnected: () => latest.current.isConnected,
        send: (triggeringMessageId, questionId, requestId, answer) => {
          const { streamKey: key, send } = latest.current;
          if (!key || !send) throw new Error(t('chats:answerCouldNotBeSent', 'Answer could not be sent.'));
          send(ANSWER_QUESTION_COMMAND, key, { triggering_message_id: triggeringMessageId, question_id: questionId, request_id: requestId, answer });
        },
        t: (key, english) => t(key, english),
      }),
  );

  const addEventHandler = realtime?.addEventHandler;
  const removeEventHandler = realtime?.removeEventHandler;
  useEffect(() => {
    if (!streamKey || !addEventHandler || !removeEventHandler) return undefined;
    const handler = (key: string, data: unknown) => {
      if (key === streamKey || key === GATEWAY_ERROR_KEY) answers.onGatewayMessage(data);
    };
    addEventHandler(handler);
    return () => {
      removeEventHandler(handler);
      answers.interrupt();
    };
  }, [streamKey, addEventHandler, removeEventHandler, answers]);
  useEffect(() => () => answers.dispose(), [answers]);

  return useCallback(
    (triggeringMessageId: string, questionId: string | null | undefined, answer: unknown) => answers.answer(triggeringMessageId, questionId, answer),
    [answers],
  );
}

interface LatestAnswerDeps {
  streamKey: string | undefined;
  isConnected: boolean;
  send: ((name: string, streamKey: string, args: Record<string, unknown>) => unknown) | undefined;
}

// The newest values of a render, read by the answer calls that outlive it.
class Latest {
  current: LatestAnswerDeps = { streamKey: undefined, isConnected: false, send: undefined };

  set(value: LatestAnswerDeps): void {
    this.current = value;
  }
}
