import { apiFetch, serverRejectionReason } from '@/lib/api';

import { MAX_SOURCE_UPLOAD_FILES, getSourceAttachmentLimit, type UploadAsset } from './limits';
import { normalizeUploadPath, roomFsPath, trimUploadText } from './paths';

// The one way the client puts files into a room's file system. The resumable direct upload (sessions per file,
// straight to cloud storage, then confirmed) replaces the body of `uploadFilesDirect`; until then the files go
// to the service in one multipart request to the room's upload_folder, and the result has the same shape.

export interface UploadedFile {
  filename: string;
  /** The stored path in the room, without a leading "/". */
  path: string;
  type: 'file';
}

export interface FailedUpload {
  asset: UploadAsset;
  message: string;
}

export interface UploadFilesResult {
  success: boolean;
  uploadedFiles: UploadedFile[];
  failedUploads: FailedUpload[];
}

export interface UploadFilesDirectInput {
  assets: readonly UploadAsset[];
  uploadPath?: string;
  roomId: string;
}

interface FolderReply {
  uploadedFiles?: { filename?: unknown; path?: unknown }[];
}

const GIB = 1073741824;

export async function uploadFilesDirect({ assets, uploadPath, roomId }: UploadFilesDirectInput): Promise<UploadFilesResult> {
  if (assets.length > MAX_SOURCE_UPLOAD_FILES) {
    const message = `You can only upload up to ${MAX_SOURCE_UPLOAD_FILES} files at once`;
    return { success: false, uploadedFiles: [], failedUploads: assets.map((asset) => ({ asset, message })) };
  }
  const failedUploads: FailedUpload[] = [];
  const planned: UploadAsset[] = [];
  for (const asset of assets) {
    try {
      const size = asset.file.size;
      const requestName = trimUploadText(asset.name).replace(/^\/+/, '');
      if (!Number.isSafeInteger(size) || size < 0) failedUploads.push({ asset, message: `${asset.name} has an invalid size` });
      else if (size > getSourceAttachmentLimit(asset)) {
        failedUploads.push({ asset, message: `${asset.name} exceeds the ${getSourceAttachmentLimit(asset) / GIB} GiB file limit` });
      } else if (!requestName || !normalizeUploadPath(requestName)) failedUploads.push({ asset, message: `${asset.name} has an invalid upload path` });
      else planned.push(asset);
    } catch (error) {
      failedUploads.push({ asset, message: (error as Error)?.message || `${asset.name} could not be read` });
    }
  }
  if (!planned.length) return { success: failedUploads.length === 0, uploadedFiles: [], failedUploads };

  const form = new FormData();
  for (const asset of planned) form.append('files', asset.file, trimUploadText(asset.name).replace(/^\/+/, ''));
  if (uploadPath) form.append('upload_path', uploadPath);
  let reply: FolderReply;
  try {
    reply = await apiFetch<FolderReply>(roomFsPath(roomId, 'upload_folder'), { method: 'POST', body: form, timeout: 300000 });
  } catch (error) {
    // The service's own words where it gave them, shown as plain text.
    const message = serverRejectionReason(error) ?? (error as Error)?.message;
    for (const asset of planned) failedUploads.push({ asset, message: message || `${asset.name} failed to upload` });
    return { success: false, uploadedFiles: [], failedUploads };
  }
  const stored = new Map<string, UploadedFile>();
  for (const entry of reply?.uploadedFiles ?? []) {
    if (typeof entry?.path === 'string' && typeof entry.filename === 'string') {
      stored.set(normalizeUploadPath(entry.path), { filename: entry.filename, path: entry.path.replace(/^\/+/, ''), type: 'file' });
    }
  }
  const uploadedFiles: UploadedFile[] = [];
  let folder = '';
  try {
    folder = uploadPath ? normalizeUploadPath(uploadPath) : '';
  } catch (error) {
    for (const asset of planned) failedUploads.push({ asset, message: (error as Error).message });
    return { success: false, uploadedFiles: [], failedUploads };
  }
  for (const asset of planned) {
    const target = [folder, normalizeUploadPath(asset.name)].filter(Boolean).join('/');
    const file = stored.get(target);
    if (file) uploadedFiles.push(file);
    else failedUploads.push({ asset, message: `${asset.name} could not be confirmed` });
  }
  return { success: failedUploads.length === 0, uploadedFiles, failedUploads };
}
