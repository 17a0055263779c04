import type { Translate } from './controller';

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

function uuid4(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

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
      requestId = (this.deps.randomUUID ?? uuid4)();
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
