import { t } from '@/lib/i18n';

import { MAX_MESSAGE_ATTACHMENT_COUNT } from './constants';
import { notifyComposer } from './notify';

// The plain mode's attachments: a map from path key to attachment, in the order they were added.

export type AttachmentUploadStatus = 'uploading' | 'error';

export interface ComposerAttachment {
  /** The path key: one leading "/", see `attachmentPathKey`. */
  path: string;
  fileName: string;
  kind: 'file' | 'folder';
  mimeType?: string;
  size?: number;
  /** Set while the file uploads and after its upload failed; absent once stored. */
  uploadStatus?: AttachmentUploadStatus;
  /** The batch that uploads it. */
  uploadId?: string;
  uploadError?: string;
  /** A local preview (object URL) remembered while it uploads. */
  previewUri?: string;
  /** An attachment of the message being edited. */
  existing?: boolean;
}

export type AttachmentsMap = ReadonlyMap<string, ComposerAttachment>;

export const EMPTY_ATTACHMENTS: AttachmentsMap = new Map();

export function tooManyAttachmentsToast(): { title: string; message: string } {
  return {
    title: t('chats:tooManyAttachments', 'Too Many Attachments'),
    message: t('chats:youCanAttachUpToMaxCountFiles', 'You can attach up to {{maxCount}} files to a message.', { maxCount: MAX_MESSAGE_ATTACHMENT_COUNT }),
  };
}

/** Keeps the first MAX_MESSAGE_ATTACHMENT_COUNT, telling the user when some were left out. */
export function limitAttachments(next: AttachmentsMap, notify = true): AttachmentsMap {
  if (next.size <= MAX_MESSAGE_ATTACHMENT_COUNT) return next;
  if (notify) notifyComposer().toast({ type: 'error', ...tooManyAttachmentsToast() });
  return new Map([...next].slice(0, MAX_MESSAGE_ATTACHMENT_COUNT));
}

export function hasUploadingAttachment(map: AttachmentsMap): boolean {
  for (const a of map.values()) if (a.uploadStatus === 'uploading') return true;
  return false;
}

export function hasFailedAttachment(map: AttachmentsMap): boolean {
  for (const a of map.values()) if (a.uploadStatus === 'error') return true;
  return false;
}

/** Every attachment is stored (the rich mode takes only uploaded attachments). */
export function allAttachmentsUploaded(map: AttachmentsMap): boolean {
  for (const a of map.values()) if (a.uploadStatus) return false;
  return true;
}

export function attachmentPaths(map: AttachmentsMap): string[] {
  return [...map.keys()];
}

/** Whether two attachment sets hold different paths (an edit's attachments count as changed then). */
export function attachmentSetsDiffer(a: Iterable<string>, b: Iterable<string>): boolean {
  const left = new Set(a);
  const right = new Set(b);
  if (left.size !== right.size) return true;
  for (const path of left) if (!right.has(path)) return true;
  return false;
}
