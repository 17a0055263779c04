import { useEffect, useMemo, useRef } from 'react';

import type { AttachmentsMap } from '@/lib/composer';
import { roomFiles, useDraftAttachmentAvailability, type DraftAttachment, type DraftAttachmentAvailability } from '@/lib/drafts';

// The attachments a stored draft brought back may have been deleted since: they are checked before the composer
// sends them. Files uploaded in this session count as there.

export function useRestoredAttachments(roomId: string, attachments: AttachmentsMap, restoredPaths: ReadonlySet<string>): DraftAttachmentAvailability {
  const restored = useMemo<DraftAttachment[]>(
    () =>
      [...attachments.values()]
        .filter((a) => restoredPaths.has(a.path) && !a.uploadStatus && !a.existing)
        .map((a) => ({ filename: a.fileName, path: a.path, type: a.kind })),
    [attachments, restoredPaths],
  );
  const availability = useDraftAttachmentAvailability(roomId, restored, roomFiles);
  const uploading = useRef(new Set<string>());
  const { markAvailable } = availability;
  useEffect(() => {
    const done: string[] = [];
    for (const a of attachments.values()) {
      if (a.uploadStatus === 'uploading') uploading.current.add(a.path);
      else if (!a.uploadStatus && uploading.current.delete(a.path)) done.push(a.path);
    }
    if (done.length > 0) markAvailable(done);
  }, [attachments, markAvailable]);
  return availability;
}
