import { useCallback, useSyncExternalStore } from 'react';

import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';

import { attachmentPaths, type AttachmentsMap } from './attachments';
import { NO_DRAFT_SYNC, type DraftSendPort } from './drafts';
import { writeMessageEdit, type EditWriterInput } from './editWriter';
import { generateEphemeralId } from './ids';
import { extractUserMentions, type UserMention } from './mentions';
import { notifyComposer } from './notify';
import { getRemoteCodingPort, resolveRemoteSend, type RemoteCodingPort } from './remote';
import { buildNewMessageEvent, type NewMessageEvent, type SkillSelection } from './sendRequest';

// The plain mode's send: edit or send, the remote prefix, the draft hand-off, the controller, and what happens
// to the composer afterwards. At most one send runs per draft scope.

export type SendNotAdmittedReason = 'invalid-remote-request' | 'stale-generation' | 'no-target' | 'unavailable' | 'busy' | 'error' | (string & {});

export type ComposerSendResult =
  | { admitted: true; composerDisposition: 'reset' | 'preserve' }
  | { admitted: false; reason: SendNotAdmittedReason };

/** The controller's answer: its own result, which may lack a disposition. */
export type ControllerSendResult = { admitted: true; composerDisposition?: 'reset' | 'preserve' } | { admitted: false; reason: string };

export interface PlainSendInput {
  draftScope: string;
  roomId: string;
  /** The store the conversation reads, for edits. */
  storeId: string;
  /** The text as typed; trimmed here. */
  text: string;
  attachments: AttachmentsMap;
  threadRootId?: string | null;
  isBroadcast?: boolean;
  skill?: SkillSelection | null;
  editingMessage?: Message | null;
  /** What the screen adds to a send (dmUserIds, isDm, outputRequested). */
  extra?: Record<string, unknown>;
}

export interface PlainSendDeps {
  handleSendMessage(request: NewMessageEvent): ControllerSendResult | Promise<ControllerSendResult>;
  writeEdit?(input: EditWriterInput): Promise<unknown>;
  draft?: DraftSendPort;
  remote?: RemoteCodingPort;
  /** Offers to add people who were mentioned but are not members (the mentions module). */
  checkNewUserMentions?(mentions: UserMention[]): void;
  /** Editing ends and the composer is cleared. */
  endEditing?(): void;
  /** Clears text, attachments, broadcast toggle and input mode. */
  resetComposer(): void;
  clearSkill?(): void;
  focusInput?(): void;
  afterSend?(result: ComposerSendResult): void | Promise<void>;
  generateId?(): string;
}

// ---- one send per draft scope

const inFlight = new Set<string>();
const listeners = new Set<() => void>();
const changed = () => listeners.forEach((l) => l());

export function isSendInFlight(scope: string): boolean {
  return inFlight.has(scope);
}

export function subscribeSendsInFlight(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useSendInFlight(scope: string): boolean {
  return useSyncExternalStore(
    subscribeSendsInFlight,
    () => inFlight.has(scope),
    () => false,
  );
}

function sendFailed(error?: unknown): void {
  if (error !== undefined) console.error('Failed to send message:', error);
  notifyComposer().alert(t('chats:error', 'Error'), t('chats:failedToSendMessage', 'Failed to send message'));
}

export async function runPlainSend(input: PlainSendInput, deps: PlainSendDeps): Promise<ComposerSendResult> {
  const scope = input.draftScope;
  if (inFlight.has(scope)) return { admitted: false, reason: 'busy' };
  inFlight.add(scope);
  changed();
  try {
    return await send(input, deps);
  } finally {
    inFlight.delete(scope);
    changed();
  }
}

async function send(input: PlainSendInput, deps: PlainSendDeps): Promise<ComposerSendResult> {
  const trimmed = input.text.trim();
  const filePaths = attachmentPaths(input.attachments);

  // 1. An edit of a sent message.
  if (input.editingMessage) {
    const writeEdit = deps.writeEdit ?? writeMessageEdit;
    // Not awaited: the stored message shows the edit at once and the writer puts it back on a refusal.
    writeEdit({ roomId: input.roomId, storeId: input.storeId, message: input.editingMessage, text: trimmed, attachments: input.attachments }).catch((error: unknown) =>
      console.error('Failed to edit message:', error),
    );
    deps.endEditing?.();
    deps.resetComposer();
    return { admitted: true, composerDisposition: 'reset' };
  }

  // 2.–3. Mentions, the remote prefix and the request.
  const remoteCheck = resolveRemoteSend(input.text, { roomId: input.roomId, editing: false, filePaths, skillId: input.skill?.skillId }, deps.remote ?? getRemoteCodingPort());
  if (remoteCheck.kind === 'refused') {
    notifyComposer().toast({ type: 'error', title: t('chats:remoteCoding', 'Remote coding'), message: remoteCheck.message });
    return { admitted: false, reason: 'invalid-remote-request' };
  }
  const message = remoteCheck.kind === 'remote' ? remoteCheck.prompt : trimmed;
  const mentions = extractUserMentions(message);

  // 4. The draft and the controller.
  const draft = deps.draft ?? NO_DRAFT_SYNC;
  let result: ControllerSendResult;
  try {
    const prepared = await draft.prepareDraftSend();
    const request = buildNewMessageEvent(
      {
        message,
        originalMessageId: (deps.generateId ?? generateEphemeralId)(),
        filePaths,
        mentions,
        isBroadcast: input.isBroadcast,
        threadRootId: input.threadRootId,
        remote: remoteCheck.kind === 'remote' ? remoteCheck.remote : undefined,
        draftSyncEnabled: prepared.draftSyncEnabled,
        draftRevision: prepared.draftRevision,
        extra: input.extra,
      },
      input.skill,
    );
    try {
      result = await deps.handleSendMessage(request);
    } catch (error) {
      draft.resumeDraftSync();
      throw error;
    }
  } catch (error) {
    sendFailed(error);
    return { admitted: false, reason: 'error' };
  }
  if (!result.admitted) {
    draft.resumeDraftSync();
    if (result.reason !== 'stale-generation' && result.reason !== 'invalid-remote-request') sendFailed();
    return { admitted: false, reason: result.reason };
  }

  // 5. Admitted.
  let settled: 'preserve' | 'reset';
  try {
    settled = await draft.settleDraftSend({ message, filePaths });
  } catch (error) {
    // The message went out; keeping the text is the safe side when the draft cannot say.
    console.error('Draft settlement failed:', error);
    settled = 'preserve';
  }
  const disposition = result.composerDisposition === 'preserve' || settled === 'preserve' ? 'preserve' : 'reset';
  const outcome: ComposerSendResult = { admitted: true, composerDisposition: disposition };
  if (mentions) deps.checkNewUserMentions?.(mentions);
  if (disposition === 'reset') {
    deps.clearSkill?.();
    deps.resetComposer();
    if (deps.focusInput) setTimeout(() => deps.focusInput?.(), 0);
  }
  try {
    await deps.afterSend?.(outcome);
  } catch (error) {
    console.error('Post-send effects failed:', error);
  }
  return outcome;
}

/** The plain send for a composer: runs `runPlainSend` with the newest deps and tells whether a send runs. */
export function usePlainSend(draftScope: string, deps: PlainSendDeps): { send(input: Omit<PlainSendInput, 'draftScope'>): Promise<ComposerSendResult>; sending: boolean } {
  const sending = useSendInFlight(draftScope);
  // The deps object changes every render; the callback reads the one of the call.
  const sendNow = useCallback((input: Omit<PlainSendInput, 'draftScope'>) => runPlainSend({ ...input, draftScope }, deps), [draftScope, deps]);
  return { send: sendNow, sending };
}
