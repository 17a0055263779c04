export {
  ATTACHMENT_UPLOAD_FOLDER,
  DEFAULT_UPLOAD_PATH,
  INVALID_PERCENT_ENCODING,
  attachmentPathKey,
  baseNameOf,
  createAttachmentUploadPath,
  isAttachmentUploadPath,
  normalizeUploadPath,
  percentDecodeUploadPath,
  roomFsPath,
  trimUploadText,
  withLeadingSlash,
} from './paths';
export {
  MAX_SOURCE_ATTACHMENT_BYTES,
  MAX_SOURCE_UPLOAD_BATCH_BYTES,
  MAX_SOURCE_UPLOAD_FILES,
  MAX_SOURCE_VIDEO_BYTES,
  MAX_UPLOAD_FILE_NAME_LENGTH,
  checkUploadBatch,
  getSourceAttachmentLimit,
  getSourceUploadContentType,
  type BatchRefusal,
  type UploadAsset,
} from './limits';
export { uploadFilesDirect, type FailedUpload, type UploadFilesDirectInput, type UploadFilesResult, type UploadedFile } from './uploadFilesDirect';
export {
  UPLOAD_PANEL_CLOSE_DELAY_MS,
  createUploadProgressStore,
  uploadPanelTitle,
  uploadProgress,
  useUploadProgress,
  type UploadBatchOutcome,
  type UploadEntryStatus,
  type UploadProgressEntry,
  type UploadProgressSnapshot,
  type UploadProgressStore,
} from './progress';
export {
  addUploadingFiles,
  admitUploadBatch,
  applyUploadResult,
  emptyFolderToast,
  logFailedUploads,
  uploadComposerFiles,
  type ComposerUploadDeps,
} from './composerUpload';
