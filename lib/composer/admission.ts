import type { ConnectivityStatus } from '@/lib/connectivity';

// When a plain send is allowed. One record in, the first failing rule out, so the send button and the Enter key
// agree and a refusal can be told to the user or a test.

export interface SendAdmissionInput {
  /** The room the composer writes to is open. */
  roomOpen: boolean;
  /** The composer's text as typed (untrimmed). */
  text: string;
  attachmentCount: number;
  /** For text with a remote prefix, the prompt after it; null without a prefix. */
  remotePrompt?: string | null;
  gatewayConnected: boolean;
  connectivity: ConnectivityStatus;
  uploadRunning: boolean;
  uploadFailed: boolean;
  dictationRunning: boolean;
  /** The draft's restored attachments are not all known to be available. */
  attachmentsBlocked: boolean;
  /** While editing: whether the text or the attachments differ from the message; null when composing. */
  editChanged: boolean | null;
  disabled: boolean;
  /** A send of this draft scope has not finished yet. */
  sendInFlight: boolean;
}

export type SendRefusalReason =
  | 'no-room'
  | 'empty'
  | 'empty-remote-prompt'
  | 'disconnected'
  | 'offline'
  | 'upload-running'
  | 'upload-failed'
  | 'dictation-running'
  | 'attachments-blocked'
  | 'edit-unchanged'
  | 'disabled'
  | 'send-in-flight';

export type SendAdmission = { allowed: true } | { allowed: false; reason: SendRefusalReason };

export function evaluateSendAdmission(input: SendAdmissionInput): SendAdmission {
  const refuse = (reason: SendRefusalReason): SendAdmission => ({ allowed: false, reason });
  if (!input.roomOpen) return refuse('no-room');
  if (input.remotePrompt !== undefined && input.remotePrompt !== null) {
    if (input.remotePrompt.trim() === '') return refuse('empty-remote-prompt');
  } else if (input.text.trim() === '' && input.attachmentCount === 0) return refuse('empty');
  if (!input.gatewayConnected) return refuse('disconnected');
  if (input.connectivity !== 'online') return refuse('offline');
  if (input.uploadRunning) return refuse('upload-running');
  if (input.uploadFailed) return refuse('upload-failed');
  if (input.dictationRunning) return refuse('dictation-running');
  if (input.attachmentsBlocked) return refuse('attachments-blocked');
  if (input.editChanged === false) return refuse('edit-unchanged');
  if (input.disabled) return refuse('disabled');
  if (input.sendInFlight) return refuse('send-in-flight');
  return { allowed: true };
}

export function canSend(input: SendAdmissionInput): boolean {
  return evaluateSendAdmission(input).allowed;
}
