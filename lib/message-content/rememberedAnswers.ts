import { useSyncExternalStore } from 'react';

// Answers the user gave to an agent's questions, by question id. A message row is recycled by the virtualised list
// and may be drawn again long after the answer was confirmed; the row asks here so the box stays answered. Only the
// newest questions are kept: an old question is never asked again.

export const REMEMBERED_ANSWERS_MAX = 200;

const answers = new Map<string, string>();
const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of listeners) listener();
}

export function rememberAnswer(questionId: string, answer: string): void {
  if (!questionId) return;
  // Re-inserting moves the entry to the newest end, so the oldest is always first in iteration order.
  answers.delete(questionId);
  answers.set(questionId, answer);
  while (answers.size > REMEMBERED_ANSWERS_MAX) {
    const oldest = answers.keys().next().value as string;
    answers.delete(oldest);
  }
  notify();
}

export function getRememberedAnswer(questionId: string | null | undefined): string | undefined {
  return questionId ? answers.get(questionId) : undefined;
}

export function forgetRememberedAnswers(): void {
  answers.clear();
  notify();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useRememberedAnswer(questionId: string | null | undefined): string | undefined {
  return useSyncExternalStore(
    subscribe,
    () => getRememberedAnswer(questionId),
    () => getRememberedAnswer(questionId),
  );
}
