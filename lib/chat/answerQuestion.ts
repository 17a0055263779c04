// Answers are confirmed the same way in a room and in a work session; the session module owns the rules.
export { ANSWER_CONFIRMATION_TIMEOUT_MS, AnswerQuestions, type AnswerQuestionDeps } from '@/lib/agent-sessions';
