import { t } from '@/lib/i18n';

import { baseNameOf, trimUploadText } from './paths';

// The limits of one upload call and the checks a picked batch passes before anything is sent.

export const MAX_SOURCE_UPLOAD_FILES = 1000;
export const MAX_SOURCE_ATTACHMENT_BYTES = 1073741824;
export const MAX_SOURCE_VIDEO_BYTES = 5368709120;
export const MAX_SOURCE_UPLOAD_BATCH_BYTES = 26843545600;
export const MAX_UPLOAD_FILE_NAME_LENGTH = 255;

const GIB = 1073741824;

/** A file to upload: a browser file, optionally under another name or type. */
export interface UploadAsset {
  name: string;
  mimeType?: string;
  file: Blob & { type?: string };
}

/** The asset's own type, else the file's, else the generic binary type. */
export function getSourceUploadContentType(asset: Pick<UploadAsset, 'mimeType' | 'file'>): string {
  const own = trimUploadText(asset.mimeType ?? '');
  if (own) return own;
  const fromFile = trimUploadText(asset.file?.type ?? '');
  return fromFile || 'application/octet-stream';
}

export function getSourceAttachmentLimit(asset: Pick<UploadAsset, 'mimeType' | 'file'>): number {
  const type = getSourceUploadContentType(asset).split(';')[0].trim().toLowerCase();
  return type.startsWith('video/') ? MAX_SOURCE_VIDEO_BYTES : MAX_SOURCE_ATTACHMENT_BYTES;
}

export interface BatchRefusal {
  title: string;
  message: string;
}

/** The first rule a picked batch breaks, in the fixed order, or null when it may be uploaded. */
export function checkUploadBatch(assets: readonly UploadAsset[]): BatchRefusal | null {
  if (assets.length > MAX_SOURCE_UPLOAD_FILES) {
    return {
      title: t('fileSystem:tooManyFiles', 'Too Many Files'),
      message: t('fileSystem:youCanOnlyUploadUpToCountFiles', 'You can only upload up to {{MAX_UPLOAD_COUNT}} files at once.', {
        MAX_UPLOAD_COUNT: MAX_SOURCE_UPLOAD_FILES,
      }),
    };
  }
  if (assets.some((a) => [...baseNameOf(a.name)].length > MAX_UPLOAD_FILE_NAME_LENGTH)) {
    return {
      title: t('fileSystem:fileNameTooLong', 'File name too long'),
      message: t('fileSystem:fileNamesMustBeCharactersOrFewer', 'File names must be {{MAX_UPLOAD_FILE_NAME_LENGTH}} characters or fewer.', {
        MAX_UPLOAD_FILE_NAME_LENGTH,
      }),
    };
  }
  const tooLarge = assets.find((a) => a.file.size > getSourceAttachmentLimit(a));
  if (tooLarge) {
    return {
      title: t('fileSystem:fileTooLarge', 'File too large'),
      message: t('fileSystem:eachFileMustBeGbOrLess', 'Each file must be {{maxFileSizeGb}} GB or less.', {
        maxFileSizeGb: getSourceAttachmentLimit(tooLarge) / GIB,
      }),
    };
  }
  const total = assets.reduce((sum, a) => sum + a.file.size, 0);
  if (total > MAX_SOURCE_UPLOAD_BATCH_BYTES) {
    return {
      title: t('fileSystem:uploadTooLarge', 'Upload too large'),
      message: t('fileSystem:theTotalUploadSizeMustBeGbOrLess', 'The total upload size must be {{maxSizeGb}} GB or less.', {
        maxSizeGb: MAX_SOURCE_UPLOAD_BATCH_BYTES / GIB,
      }),
    };
  }
  return null;
}
