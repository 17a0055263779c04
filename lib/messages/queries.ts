import { useMutation } from '@tanstack/react-query';

import { submitMessageFeedback, type MessageFeedback } from './api';

/** Sends a rating of an agent's answer. */
export function useSubmitMessageFeedback() {
  return useMutation({ mutationFn: (feedback: MessageFeedback) => submitMessageFeedback(feedback) });
}
