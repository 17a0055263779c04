import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from 'react';

import {
  canSendSessionMessage,
  randomRequestId,
  readyModelSelection,
  sameModelSelection,
  type AgentModelSelection,
  type WorkSessionControls,
} from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';

import { composerKey, composerStore, useComposerOwner, type ComposerState, type SessionSubmission } from './composerStore';
import { useCurrentUserId } from './history';
import type { RefreshedHistory } from './history';
import type { SessionMessage } from './types';

// The composer of a work session: the draft, the user's submissions until the history shows them, and the rules
// that keep a message from being sent twice or lost.

export const COMPOSER_TEXTS = {
  placeholder: () => t('chats:workSession.composer.placeholder', 'Message this session'),
  unconfirmed: () => t('chats:workSession.composer.unconfirmed', 'This message has not been confirmed. Retry to confirm it.'),
  selectionUnavailable: () => t('chats:workSession.composer.selectionUnavailable', 'The selected model, effort, or AI connection is unavailable.'),
  uploadsUnavailable: () => t('chats:workSession.composer.uploadsUnavailable', 'File uploads are unavailable. Try again when uploads are enabled.'),
};

/** A row of the merged list: a session message, or a submission drawn as one. */
export type ComposerRow = SessionMessage & { submission?: SessionSubmission };

/** The key a submission's `afterId` names: the stream of a streamed row, a user row's submission id, else the id. */
export function rowKey(message: SessionMessage): string {
  if (message.streamId) return message.streamId;
  if (message.role === 'user' && message.clientSubmissionId) return message.clientSubmissionId;
  return message.id;
}

export const submissionRowId = (requestId: string) => `submission:${requestId}`;

function submissionRow(submission: SessionSubmission, userId: string): ComposerRow {
  return {
    id: submissionRowId(submission.requestId),
    revision: 0,
    role: 'user',
    createdAt: submission.createdAt,
    receivedAt: null,
    authorId: userId,
    clientSubmissionId: submission.requestId,
    content: [{ type: 'text', text: submission.text }],
    submission,
  };
}

/** The messages with the submissions placed where they were sent. */
export function mergeSubmissions(messages: readonly SessionMessage[], submissions: readonly SessionSubmission[], userId: string): ComposerRow[] {
  const rows: ComposerRow[] = [...messages];
  for (const submission of submissions) {
    const row = submissionRow(submission, userId);
    let at: number;
    if (submission.afterId === null) at = 0;
    else {
      const after = submission.afterId === undefined ? -1 : rows.findIndex((m) => !m.submission && rowKey(m) === submission.afterId);
      if (after >= 0) {
        at = after + 1;
        while (at < rows.length && rows[at].submission) at += 1;
      } else {
        const streaming = rows.findIndex((m) => m.role === 'assistant' && m.isStreaming);
        at = streaming >= 0 ? streaming : rows.length;
      }
    }
    rows.splice(at, 0, row);
  }
  return rows;
}

/** The key of the last row that neither streams nor waits in the queue: a new submission goes after it. */
function lastSettledKey(messages: readonly SessionMessage[]): string | null | undefined {
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    const m = messages[i];
    if (m.role === 'assistant' && m.isStreaming) continue;
    if (!m.receivedAt && m.role === 'user') continue;
    return rowKey(m);
  }
  return messages.length ? undefined : null;
}

export interface WorkSessionComposerOptions {
  loaded: boolean;
  loadFailed: boolean;
  latestStreamId?: string | null;
  /** An upload is running (uploads are not offered yet; kept for the rule). */
  uploading?: boolean;
}

export function useWorkSessionComposer(
  workspaceId: string | null | undefined,
  sessionId: string,
  controls: WorkSessionControls,
  messages: readonly SessionMessage[],
  hasNewerPages: boolean,
  refreshLatestHistory: (options?: { waitForInFlight?: boolean }) => Promise<RefreshedHistory>,
  { loaded, loadFailed, uploading = false }: WorkSessionComposerOptions,
) {
  const userId = useCurrentUserId();
  useComposerOwner(userId);
  const key = composerKey(userId, sessionId);
  const state = useSyncExternalStore(
    useCallback((listener: () => void) => composerStore.subscribe(key, listener), [key]),
    () => composerStore.get(key),
    () => composerStore.get(key),
  );
  const update = useCallback((change: (s: ComposerState) => ComposerState) => composerStore.update(key, change), [key]);

  // Leaving the screen turns what is still pending into unconfirmed submissions.
  useEffect(() => {
    const detach = composerStore.attach(key);
    return () => {
      composerStore.update(key, (s) =>
        s.submissions.some((x) => x.status === 'pending') ? { ...s, submissions: s.submissions.map((x) => (x.status === 'pending' ? { ...x, status: 'unconfirmed' } : x)) } : s,
      );
      detach();
    };
  }, [key]);

  const snapshot = controls.snapshot;
  const modelState = readyModelSelection(snapshot);
  const snapshotSelection: AgentModelSelection | null = modelState?.requested ?? modelState?.effective ?? null;
  const pendingSubmission = state.submissions.some((s) => s.status === 'pending');

  // While nothing is dirty or pending the selection follows the session's.
  useEffect(() => {
    if (state.selectionDirty || pendingSubmission) return;
    if (sameModelSelection(state.selection, snapshotSelection)) return;
    update((s) => ({ ...s, selection: snapshotSelection }));
  }, [state.selectionDirty, state.selection, pendingSubmission, snapshotSelection, update]);

  // A send result settles its submission.
  const result = controls.sendResult;
  useEffect(() => {
    if (!result) return;
    update((s) => {
      const submission = s.submissions.find((x) => x.requestId === result.requestId);
      if (!submission || submission.status === result.outcome) return s;
      if (result.outcome === 'rejected') {
        const composerEmpty = s.draft === '' && s.attachments.length === 0;
        const sameSelection = submission.selectionVersion === s.selectionVersion;
        if (composerEmpty && sameSelection) {
          return { ...s, draft: submission.text, attachments: submission.attachments, submissions: s.submissions.filter((x) => x !== submission) };
        }
      }
      return { ...s, submissions: s.submissions.map((x) => (x === submission ? { ...x, status: result.outcome } : x)) };
    });
  }, [result, update]);

  // A message of this user in the history with a submission's request id: it arrived.
  const confirmMessage = controls.confirmMessage;
  useEffect(() => {
    const arrived = new Set(messages.filter((m) => m.role === 'user' && (!m.authorId || m.authorId === userId) && m.clientSubmissionId).map((m) => m.clientSubmissionId as string));
    const accepted = state.submissions.filter((s) => arrived.has(s.requestId));
    if (!accepted.length) return;
    update((s) => ({ ...s, submissions: s.submissions.filter((x) => !arrived.has(x.requestId)) }));
    for (const submission of accepted) confirmMessage(submission.requestId);
  }, [messages, state.submissions, userId, update, confirmMessage]);

  // After a reconnect, what the service accepted is looked for in the newest page.
  const connected = controls.isConnected;
  const wasConnected = useRef(connected);
  useEffect(() => {
    const reconnected = connected && !wasConnected.current;
    wasConnected.current = connected;
    if (reconnected && state.submissions.some((s) => s.status === 'accepted')) void refreshLatestHistory({ waitForInFlight: true }).catch(() => undefined);
  }, [connected, state.submissions, refreshLatestHistory]);

  const unconfirmed = state.submissions.filter((s) => s.status === 'unconfirmed');
  const rejected = state.submissions.filter((s) => s.status === 'rejected');
  const selectionUnavailable = !modelState || modelState.available !== true;
  const hasContent = state.draft.trim() !== '' || state.attachments.length > 0;
  const canSubmit =
    !!userId &&
    !!workspaceId &&
    loaded &&
    !loadFailed &&
    controls.ready &&
    controls.isConnected &&
    !controls.pending &&
    !controls.unconfirmed &&
    !(controls.error && controls.error.outcome === 'unconfirmed') &&
    unconfirmed.length === 0 &&
    !pendingSubmission &&
    canSendSessionMessage(snapshot) &&
    !uploading &&
    !selectionUnavailable;
  const canSend = canSubmit && hasContent;

  const lastKey = useMemo(() => lastSettledKey(messages), [messages]);

  const submit = useCallback(
    (text: string, attachments: string[], requestId: string, replay: boolean, selection: AgentModelSelection | null) => {
      const sent = controls.sendMessage(text, requestId, replay, attachments.length ? attachments : undefined, selection ?? undefined);
      return sent;
    },
    [controls],
  );

  const send = useCallback((): boolean => {
    if (!canSend) return false;
    const text = state.draft.trim();
    const attachments = state.attachments;
    const requestId = randomRequestId();
    const selection = state.selectionDirty ? state.selection : null;
    if (!submit(text, attachments, requestId, false, selection)) return false;
    const submission: SessionSubmission = {
      requestId,
      text,
      attachments,
      createdAt: new Date().toISOString(),
      status: 'pending',
      selection,
      selectionVersion: state.selectionVersion,
      afterId: lastKey,
    };
    update((s) => ({ ...s, draft: s.draft.trim() === text ? '' : s.draft, attachments: [], submissions: [...s.submissions, submission] }));
    return true;
  }, [canSend, state, submit, update, lastKey]);

  const canRetry = unconfirmed.length > 0 && controls.ready && controls.isConnected && !controls.pending;
  const retry = useCallback(() => {
    const submission = unconfirmed[0];
    if (!submission || !canRetry) return false;
    if (!submit(submission.text, submission.attachments, submission.requestId, true, submission.selection)) return false;
    update((s) => ({ ...s, submissions: s.submissions.map((x) => (x.requestId === submission.requestId ? { ...x, status: 'pending' } : x)) }));
    return true;
  }, [unconfirmed, canRetry, submit, update]);

  const canRetryRejected = canSubmit;
  const retryRejected = useCallback(
    (requestId: string) => {
      const submission = rejected.find((s) => s.requestId === requestId);
      if (!submission || !canRetryRejected) return false;
      const nextId = randomRequestId();
      if (!submit(submission.text, submission.attachments, nextId, false, submission.selection)) return false;
      update((s) => ({ ...s, submissions: s.submissions.map((x) => (x.requestId === requestId ? { ...x, requestId: nextId, status: 'pending' } : x)) }));
      return true;
    },
    [rejected, canRetryRejected, submit, update],
  );
  const dismissRejected = useCallback((requestId: string) => update((s) => ({ ...s, submissions: s.submissions.filter((x) => x.requestId !== requestId || x.status !== 'rejected') })), [update]);

  const setDraft = useCallback((draft: string) => update((s) => (s.draft === draft ? s : { ...s, draft })), [update]);
  const changeSelection = useCallback(
    (selection: AgentModelSelection | null) => update((s) => ({ ...s, selection, selectionDirty: true, selectionVersion: s.selectionVersion + 1 })),
    [update],
  );

  const merged = useMemo(() => mergeSubmissions(messages, state.submissions, userId), [messages, state.submissions, userId]);

  return {
    draft: state.draft,
    setDraft,
    attachments: state.attachments,
    messages: merged,
    rejected,
    unconfirmed,
    canSend,
    canSubmit,
    canRetry,
    canRetryRejected,
    hasNewerPages,
    /** The control channel holds a snapshot (so the selection's state is known). */
    ready: controls.ready && !!controls.snapshot,
    selection: state.selection,
    selectionDirty: state.selectionDirty,
    selectionUnavailable,
    changeSelection,
    send,
    retry,
    retryRejected,
    dismissRejected,
  };
}

export type WorkSessionComposer = ReturnType<typeof useWorkSessionComposer>;
