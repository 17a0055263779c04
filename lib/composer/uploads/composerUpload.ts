import { t } from '@/lib/i18n';

import { tooManyAttachmentsToast, type AttachmentsMap, type ComposerAttachment } from '../attachments';
import { MAX_MESSAGE_ATTACHMENT_COUNT } from '../constants';
import { randomUuid } from '../ids';
import { notifyComposer } from '../notify';
import { checkUploadBatch, getSourceUploadContentType, type UploadAsset } from './limits';
import { attachmentPathKey, createAttachmentUploadPath, withLeadingSlash } from './paths';
import { uploadProgress, type UploadProgressStore } from './progress';
import { uploadFilesDirect, type UploadFilesDirectInput, type UploadFilesResult } from './uploadFilesDirect';

// Files picked, pasted or dropped into the plain composer: checked as a batch, shown at once as uploading
// attachments in a fresh folder of the room, and replaced by the stored files (or marked failed) when the upload
// reports. A batch whose draft scope has changed by then is dropped.

/** Checks a batch and tells the user the first rule it breaks; true when it may go on. */
export function admitUploadBatch(assets: readonly UploadAsset[]): boolean {
  const refusal = checkUploadBatch(assets);
  if (refusal) notifyComposer().toast({ type: 'error', ...refusal });
  return !refusal;
}

export function emptyFolderToast(): void {
  // One line: the sentence is the whole toast.
  notifyComposer().toast({ type: 'error', title: t('fileSystem:chooseAFolderContainingAtLeastOneFile', 'Choose a folder containing at least one file.'), message: '' });
}

export function logFailedUploads(result: UploadFilesResult): void {
  if (result.failedUploads.length === 0) return;
  console.error('Files failed to upload:', result.failedUploads.map((f) => `${f.asset.name}: ${f.message}`));
}

/** Adds the files as uploading attachments under the batch's folder; files past the attachment limit are left. */
export function addUploadingFiles(
  map: AttachmentsMap,
  assets: readonly UploadAsset[],
  folder: string,
  uploadId: string,
  preview?: (asset: UploadAsset) => string | undefined,
): { map: AttachmentsMap; accepted: UploadAsset[]; refused: UploadAsset[]; overLimit: boolean } {
  const next = new Map(map);
  const accepted: UploadAsset[] = [];
  const refused: UploadAsset[] = [];
  let overLimit = false;
  for (const asset of assets) {
    const path = attachmentPathKey(folder, asset.name);
    if (next.size >= MAX_MESSAGE_ATTACHMENT_COUNT || next.has(path)) {
      overLimit ||= next.size >= MAX_MESSAGE_ATTACHMENT_COUNT;
      refused.push(asset);
      continue;
    }
    const fileName = path.split('/').pop() || asset.name;
    next.set(path, { path, fileName, kind: 'file', mimeType: getSourceUploadContentType(asset), size: asset.file.size, uploadStatus: 'uploading', uploadId, previewUri: preview?.(asset) });
    accepted.push(asset);
  }
  return { map: next, accepted, refused, overLimit };
}

/** The batch's entries: stored ones replaced by the stored files, the others marked failed. */
export function applyUploadResult(map: AttachmentsMap, uploadId: string, folder: string, result: UploadFilesResult): AttachmentsMap {
  const stored = new Map(result.uploadedFiles.map((f) => [withLeadingSlash(f.path), f]));
  const messages = new Map(result.failedUploads.map((f) => [attachmentPathKey(folder, f.asset.name), f.message]));
  const next = new Map<string, ComposerAttachment>();
  for (const [key, attachment] of map) {
    if (attachment.uploadId !== uploadId || attachment.uploadStatus !== 'uploading') {
      next.set(key, attachment);
      continue;
    }
    const file = stored.get(key);
    if (file) {
      const { uploadStatus: _s, uploadId: _u, uploadError: _e, ...rest } = attachment;
      next.set(key, { ...rest, fileName: file.filename || attachment.fileName });
    } else {
      next.set(key, { ...attachment, uploadStatus: 'error', uploadError: messages.get(key) });
    }
  }
  return next;
}

export interface ComposerUploadDeps {
  roomId: string;
  draftScope: string;
  /** The composer's scope now: a batch of another scope is dropped when it reports. */
  currentScope(): string;
  getAttachments(): AttachmentsMap;
  setAttachments(next: AttachmentsMap): void;
  upload?: (input: UploadFilesDirectInput) => Promise<UploadFilesResult>;
  progress?: UploadProgressStore;
  preview?(asset: UploadAsset): string | undefined;
  uploadPath?(): string;
  uploadId?(): string;
}

export async function uploadComposerFiles(assets: readonly UploadAsset[], deps: ComposerUploadDeps): Promise<UploadFilesResult | null> {
  if (!assets.length || !admitUploadBatch(assets)) return null;
  const folder = (deps.uploadPath ?? createAttachmentUploadPath)();
  const uploadId = (deps.uploadId ?? randomUuid)();
  const added = addUploadingFiles(deps.getAttachments(), assets, folder, uploadId, deps.preview);
  if (added.overLimit) notifyComposer().toast({ type: 'error', ...tooManyAttachmentsToast() });
  if (!added.accepted.length) return null;
  deps.setAttachments(added.map);
  const progress = deps.progress ?? uploadProgress;
  const batch = progress.startBatch(added.accepted.map((a) => a.name));
  let result: UploadFilesResult;
  try {
    result = await (deps.upload ?? uploadFilesDirect)({ assets: added.accepted, uploadPath: folder, roomId: deps.roomId });
  } catch (error) {
    const message = (error as Error)?.message || t('fileSystem:uploadFailed', 'Upload failed');
    result = { success: false, uploadedFiles: [], failedUploads: added.accepted.map((asset) => ({ asset, message })) };
  }
  progress.finishBatch(batch, {
    success: result.success,
    uploaded: result.uploadedFiles.map((f) => added.accepted.find((a) => attachmentPathKey(folder, a.name) === withLeadingSlash(f.path))?.name ?? f.filename),
    failed: result.failedUploads.map((f) => ({ name: f.asset.name, message: f.message })),
  });
  logFailedUploads(result);
  if (deps.currentScope() !== deps.draftScope) return result;
  deps.setAttachments(applyUploadResult(deps.getAttachments(), uploadId, folder, result));
  return result;
}
