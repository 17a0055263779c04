import React, { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { Platform } from 'react-native';

import {
  admitUploadBatch,
  MAX_MESSAGE_ATTACHMENT_COUNT,
  createAttachmentUploadPath,
  emptyFolderToast,
  hasFailedAttachment,
  hasUploadingAttachment,
  logFailedUploads,
  notifyComposer,
  tooManyAttachmentsToast,
  uploadComposerFiles,
  uploadFilesDirect,
  uploadProgress,
  withLeadingSlash,
  type RichAttachmentSession,
  type UploadAsset,
  type UploadFilesResult,
} from '@/lib/composer';
import type { MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';

import { DropTarget } from './DropTarget';
import { useMessageInputContext } from './MessageInputContext';

// Files into the plain composer: picked with the attach button, pasted (the field names them), or dropped on the
// room. Each batch goes through lib/composer's checks and upload; the attachments map shows it meanwhile.

export interface ComposerUploadsOptions {
  roomId: string;
  roomName: string;
  /** Drops are refused while this composer cannot take files (a rich edit of its scope is open). */
  acceptsDrops?: boolean;
  /** In the rich mode files go through the scope's rich attachment session instead of the attachments map. */
  richSession?: RichAttachmentSession | null;
}

/** A batch into the rich attachment session: reserved there while it uploads, then marked uploaded or failed. */
async function uploadToRichSession(session: RichAttachmentSession, assets: UploadAsset[], roomId: string): Promise<void> {
  if (!admitUploadBatch(assets)) return;
  const folder = createAttachmentUploadPath();
  const handle = session.beginUpload();
  const { accepted, rejected } = handle.reserve(
    assets.map((asset) => ({ name: asset.name, type: asset.mimeType, asset })),
    folder,
  );
  if (rejected.length > 0 && session.getSnapshot().attachments.length >= MAX_MESSAGE_ATTACHMENT_COUNT) notifyComposer().toast({ type: 'error', ...tooManyAttachmentsToast() });
  if (accepted.length === 0) {
    handle.finish();
    return;
  }
  const batch = uploadProgress.startBatch(accepted.map((a) => a.name));
  let result: UploadFilesResult;
  try {
    result = await uploadFilesDirect({ assets: accepted.map((a) => a.asset), uploadPath: folder, roomId });
  } catch (error) {
    const message = (error as Error)?.message || t('fileSystem:uploadFailed', 'Upload failed');
    result = { success: false, uploadedFiles: [], failedUploads: accepted.map((a) => ({ asset: a.asset, message })) };
  }
  handle.succeed(result.uploadedFiles.map((f) => ({ path: withLeadingSlash(f.path) })));
  handle.finish();
  uploadProgress.finishBatch(batch, {
    success: result.success,
    uploaded: result.uploadedFiles.map((f) => f.filename),
    failed: result.failedUploads.map((f) => ({ name: f.asset.name, message: f.message })),
  });
  logFailedUploads(result);
}

const assetOf = (file: File): UploadAsset => ({ name: file.name, mimeType: file.type || undefined, file });

/** A file of a picked folder is named by its path inside the folder. */
function folderFile(file: File): File {
  const relative = (file as File & { webkitRelativePath?: string }).webkitRelativePath ?? '';
  const inside = relative.split('/').slice(1).join('/');
  return inside ? new File([file], inside, { type: file.type, lastModified: file.lastModified }) : file;
}

/** A pasted image without a name of its own gets one by its type. */
export function useComposerUploads({ roomId, roomName, acceptsDrops = true, richSession = null }: ComposerUploadsOptions) {
  const { draftScope, attachments, getAttachments, setAttachments } = useMessageInputContext();
  const scope = useRef(draftScope);
  useLayoutEffect(() => {
    scope.current = draftScope;
  });
  const previews = useRef<string[]>([]);
  useEffect(
    () => () => {
      for (const uri of previews.current) URL.revokeObjectURL(uri);
      previews.current = [];
    },
    [],
  );

  const upload = useCallback(
    (files: File[]) => {
      if (files.length === 0) return;
      if (richSession) {
        uploadToRichSession(richSession, files.map(assetOf), roomId).catch((error: unknown) => console.error('Failed to pick and upload document:', error));
        return;
      }
      void uploadComposerFiles(files.map(assetOf), {
        roomId,
        draftScope,
        currentScope: () => scope.current,
        getAttachments,
        setAttachments,
        preview: (asset) => {
          if (Platform.OS !== 'web' || !/^(image|video)\//.test(asset.mimeType ?? '')) return undefined;
          const uri = URL.createObjectURL(asset.file);
          previews.current.push(uri);
          return uri;
        },
      }).catch((error: unknown) => console.error('Failed to pick and upload document:', error));
    },
    [roomId, draftScope, getAttachments, setAttachments, richSession],
  );

  const pick = useCallback(
    (folder: boolean) => {
      if (Platform.OS !== 'web') return;
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      if (folder) input.setAttribute('webkitdirectory', '');
      input.style.display = 'none';
      input.addEventListener('change', () => {
        const files = Array.from(input.files ?? []);
        input.remove();
        if (!folder) {
          upload(files);
          return;
        }
        if (files.length === 0) {
          emptyFolderToast();
          return;
        }
        upload(files.map(folderFile));
      });
      document.body.appendChild(input);
      input.click();
    },
    [upload],
  );
  const pickFiles = useCallback(() => pick(false), [pick]);
  const pickFolder = useCallback(() => pick(true), [pick]);

  const dropTarget = useMemo(() => <DropTarget roomName={roomName} enabled={acceptsDrops} onDropFiles={upload} />, [roomName, acceptsDrops, upload]);

  return {
    upload,
    pickFiles,
    pickFolder,
    dropTarget,
    isUploading: hasUploadingAttachment(attachments),
    hasFailed: hasFailedAttachment(attachments),
    canAttach: true,
  };
}

/** Whether the device picks with a fine pointer (a desktop), where folders can be chosen too. */
function isDesktopDevice(): boolean {
  return Platform.OS === 'web' && typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia('(pointer: fine)').matches;
}

/** "Choose files" and, on desktop devices, "Choose folders"; a single entry is drawn as a plain button. */
export function useUploadMenuItems(pickFiles: () => void, pickFolder: () => void): MenuItem[] {
  return useMemo(() => {
    const items: MenuItem[] = [{ kind: 'default', key: 'files', label: t('components.fileUpload.chooseFiles', 'Choose files'), icon: 'file', onSelect: pickFiles }];
    if (isDesktopDevice()) items.push({ kind: 'default', key: 'folders', label: t('components.fileUpload.chooseFolders', 'Choose folders'), icon: 'folder', onSelect: pickFolder });
    return items;
  }, [pickFiles, pickFolder]);
}
