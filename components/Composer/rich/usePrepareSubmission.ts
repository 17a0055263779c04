import { useLayoutEffect, useState } from 'react';

import {
  buildNewMessageEvent,
  editorMentionsFromMarkdown,
  generateEphemeralId,
  type ControllerSendResult,
  type NewMessageEvent,
  type RichAttachmentSession,
  type RichSubmission,
  type SkillSelection,
  type UserMention,
} from '@/lib/composer';

// The rich mode's send: prepare an attempt (an id and frozen attachment paths), then dispatch the editor's
// markdown. Nothing here throws: whatever goes wrong after the hand-off may have sent, so it is "indeterminate".

/** What the composer knows at the moment of a prepare or a dispatch. */
export interface RichSendEnvironment {
  draftScope: string;
  /** Rich editing is allowed for this scope now. */
  richEligible: boolean;
  gatewayConnected: boolean;
  /** The plain mode's attachments map and its upload counters are empty. */
  plainAttachmentsEmpty: boolean;
  uploadFailed: boolean;
  dictationRunning: boolean;
  editing: boolean;
  disabled: boolean;
  threadRootId?: string | null;
  isBroadcast?: boolean;
  skill?: SkillSelection | null;
  /** What the screen adds to a send (dmUserIds, isDm, outputRequested). */
  extra?: Record<string, unknown>;
}

/** The drafts module's hold on a rich send (it comes with drafts; the default keeps no draft). */
export interface RichDraftDispatchPort {
  /** Marks the scope's rich draft as being sent by this attempt; false when that cannot be verified. */
  markDispatching(attemptId: string, markdown: string): boolean;
  /** Snapshot of the drafts, taken before marking, to put back if marking throws. */
  snapshot(): unknown;
  restore(snapshot: unknown): void;
  /** Removes this attempt's mark after a refused send; false when it could not be removed. */
  retireDispatching(attemptId: string): boolean;
  /** Whether the draft is still being sent by this attempt with this markdown. */
  isDispatching(attemptId: string, markdown: string): boolean;
  /** Clears the mark after a reset send (and a draft shown for its unsupported formatting); false on failure. */
  clearDispatching(attemptId: string | null): boolean;
  /** The sent markdown, for the draft's discard hook. */
  discard(markdown: string): void;
}

export const NO_RICH_DRAFT: RichDraftDispatchPort = {
  markDispatching: () => true,
  snapshot: () => null,
  restore: () => {},
  retireDispatching: () => true,
  isDispatching: () => false,
  clearDispatching: () => true,
  discard: () => {},
};

export interface PreparedRichAttempt {
  draftScope: string;
  /** Also the send's originalMessageId. */
  attemptId: string;
  /** Files are attached, so an empty text may still be sent. */
  allowEmpty: boolean;
  readonly submission: RichSubmission;
}

export type RichDispatchResult =
  | { status: 'dispatched'; disposition: 'reset' | 'preserve' }
  | { status: 'refused'; reason: string }
  | { status: 'indeterminate'; reason: string };

export interface RichSendDeps {
  getEnvironment(): RichSendEnvironment;
  getSession(): RichAttachmentSession | null;
  handleSendMessage(request: NewMessageEvent): ControllerSendResult | Promise<ControllerSendResult>;
  draft?: RichDraftDispatchPort;
  checkNewUserMentions?(mentions: UserMention[]): void;
  clearBroadcast?(): void;
  clearSkill?(): void;
  generateId?(): string;
}

export interface RichSubmissionController {
  prepare(): PreparedRichAttempt | null;
  dispatch(attempt: PreparedRichAttempt, markdown: string): Promise<RichDispatchResult>;
  /** Ends a prepared attempt that is not dispatched (the editor gave up before the hand-off). */
  abandon(attempt: PreparedRichAttempt): void;
  readonly draft: RichDraftDispatchPort;
}

export function createRichSubmission(deps: RichSendDeps): RichSubmissionController {
  const draft = deps.draft ?? NO_RICH_DRAFT;
  let current: PreparedRichAttempt | null = null;

  const finish = (attempt: PreparedRichAttempt, reset: boolean) => {
    if (current === attempt) current = null;
    try {
      attempt.submission.finish(reset);
    } catch (error) {
      console.error('Rich composer post-dispatch cleanup failed:', error);
    }
  };

  const prepare = (): PreparedRichAttempt | null => {
    const env = deps.getEnvironment();
    const session = deps.getSession();
    if (!env.richEligible || !session || session.scope !== env.draftScope) return null;
    const submission = session.beginSubmission();
    if (!submission) return null;
    const attempt: PreparedRichAttempt = {
      draftScope: env.draftScope,
      attemptId: (deps.generateId ?? generateEphemeralId)(),
      allowEmpty: submission.paths.length > 0,
      submission,
    };
    current = attempt;
    return attempt;
  };

  const admitted = (attempt: PreparedRichAttempt): boolean => {
    const env = deps.getEnvironment();
    return (
      current === attempt &&
      env.gatewayConnected &&
      env.plainAttachmentsEmpty &&
      !env.uploadFailed &&
      !env.dictationRunning &&
      !env.editing &&
      !env.disabled &&
      env.richEligible &&
      env.draftScope === attempt.draftScope
    );
  };

  const dispatch = async (attempt: PreparedRichAttempt, markdown: string): Promise<RichDispatchResult> => {
    // 2. Still the same attempt, and nothing changed that forbids a send.
    if (!admitted(attempt)) {
      finish(attempt, false);
      return { status: 'refused', reason: 'unavailable' };
    }
    // 3. The draft holds the attempt until the send is known.
    const before = draft.snapshot();
    try {
      if (!draft.markDispatching(attempt.attemptId, markdown)) {
        finish(attempt, false);
        return { status: 'refused', reason: 'unavailable' };
      }
    } catch {
      try {
        draft.restore(before);
      } catch {
        // nothing more to put back
      }
      finish(attempt, false);
      return { status: 'indeterminate', reason: 'mark-threw' };
    }
    try {
      const env = deps.getEnvironment();
      // 4. The request.
      const mentions = editorMentionsFromMarkdown(markdown);
      const request = buildNewMessageEvent(
        {
          message: markdown.trim(),
          originalMessageId: attempt.attemptId,
          filePaths: [...attempt.submission.paths],
          mentions,
          isBroadcast: env.isBroadcast,
          threadRootId: env.threadRootId,
          draftSyncEnabled: false,
          extra: env.extra,
        },
        env.skill,
      );
      const result = await deps.handleSendMessage(request);
      // 5. The outcome.
      if (!result.admitted) {
        finish(attempt, false);
        if (!draft.retireDispatching(attempt.attemptId)) return { status: 'indeterminate', reason: 'retire-failed' };
        return { status: 'refused', reason: 'unavailable' };
      }
      const disposition = result.composerDisposition === 'preserve' ? 'preserve' : 'reset';
      try {
        if (mentions.length) deps.checkNewUserMentions?.(mentions);
        if (disposition === 'reset') {
          deps.clearBroadcast?.();
          deps.clearSkill?.();
        }
      } catch (error) {
        console.error('Rich composer post-dispatch cleanup failed:', error);
      }
      finish(attempt, disposition === 'reset');
      return { status: 'dispatched', disposition };
    } catch {
      finish(attempt, false);
      return { status: 'indeterminate', reason: 'handoff-threw' };
    }
  };

  return { prepare, dispatch, abandon: (attempt) => finish(attempt, false), draft };
}

class Latest {
  constructor(public current: RichSendDeps) {}

  set(deps: RichSendDeps): void {
    this.current = deps;
  }
}

/** The rich send for a composer; the controller reads the newest deps at each call. */
export function usePrepareSubmission(deps: RichSendDeps): RichSubmissionController {
  // Callbacks read the deps of the newest render.
  const [latest] = useState(() => new Latest(deps));
  useLayoutEffect(() => {
    latest.set(deps);
  });
  const [controller] = useState(() =>
      createRichSubmission({
        getEnvironment: () => latest.current.getEnvironment(),
        getSession: () => latest.current.getSession(),
        handleSendMessage: (request) => latest.current.handleSendMessage(request),
        draft: {
          markDispatching: (id, md) => (latest.current.draft ?? NO_RICH_DRAFT).markDispatching(id, md),
          snapshot: () => (latest.current.draft ?? NO_RICH_DRAFT).snapshot(),
          restore: (s) => (latest.current.draft ?? NO_RICH_DRAFT).restore(s),
          retireDispatching: (id) => (latest.current.draft ?? NO_RICH_DRAFT).retireDispatching(id),
          isDispatching: (id, md) => (latest.current.draft ?? NO_RICH_DRAFT).isDispatching(id, md),
          clearDispatching: (id) => (latest.current.draft ?? NO_RICH_DRAFT).clearDispatching(id),
          discard: (md) => (latest.current.draft ?? NO_RICH_DRAFT).discard(md),
        },
        checkNewUserMentions: (m) => latest.current.checkNewUserMentions?.(m),
        clearBroadcast: () => latest.current.clearBroadcast?.(),
        clearSkill: () => latest.current.clearSkill?.(),
        generateId: () => (latest.current.generateId ?? generateEphemeralId)(),
      }),
  );
  return controller;
}
