export type { SessionConversation, SessionHistoryDirection, SessionHistoryPage, SessionHistoryPageParam, SessionMessage, SessionMessageRole } from './types';
export { compareSessionMessages, compareSessionTimes, isNewerSessionMessage, isReceived, parseSessionInstant, sortSessionMessages } from './order';
export {
  SESSION_HISTORY_VERSION,
  SESSION_UNAVAILABLE_ERROR,
  SESSION_VERSION_ERROR,
  SessionHistoryError,
  isSessionVersionError,
  toSessionHistoryPage,
  toSessionMessage,
} from './parse';
export { mergeSessionHistoryPages, upsertSessionHistoryMessages, type MergedSessionHistory } from './pages';
export { createLiveSession, type LiveSession, type LiveSessionOptions } from './live';
export { convertStreamContent } from './streamContent';
export { escapeSessionMarkdown, formatSessionFormAnswer } from './formatAnswer';
export { SESSION_HISTORY_LIMIT, fetchSessionHistoryPage } from './api';
export {
  refreshLatestSessionHistory,
  useCurrentUserId,
  useLiveSessionState,
  useWorkSessionHistory,
  workSessionHistoryKey,
  type RefreshedHistory,
  type SessionHistoryData,
  type UseWorkSessionHistoryOptions,
} from './history';
export { SNAPSHOT_WAIT_MS, TITLE_RETRY_DELAYS_MS, sessionStreamKey, useLiveWorkSessionHistory, type LiveWorkSessionHistory } from './subscription';
export { COMPOSER_TEXTS, mergeSubmissions, rowKey, submissionRowId, useWorkSessionComposer, type ComposerRow, type WorkSessionComposer, type WorkSessionComposerOptions } from './composer';
export { composerStore, type SessionSubmission, type SubmissionStatus } from './composerStore';
