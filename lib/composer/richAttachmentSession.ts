import { MAX_MESSAGE_ATTACHMENT_COUNT } from './constants';
import { attachmentPathKey, withLeadingSlash } from './uploads/paths';

// The rich composer's attachments for one composer scope: what is attached, what is still uploading, and the
// paths a send takes with it. Everything is read through a frozen snapshot; a submission freezes the paths so
// nothing changes under a send in flight.

export type RichAttachmentStatus = 'uploading' | 'uploaded' | 'error';

export interface RichSessionAttachment {
  path: string;
  fileName: string;
  kind: 'file' | 'folder';
  mimeType?: string;
  /** Absent for an attachment that was added already stored. */
  status?: RichAttachmentStatus;
  uploadId?: string;
}

export interface RichAttachmentSnapshot {
  attachments: readonly RichSessionAttachment[];
  pendingUploads: number;
  submitting: boolean;
  disposed: boolean;
  /** The paths of the running submission. */
  frozenPaths: readonly string[] | null;
}

export interface RichAttachmentInput {
  path: string;
  fileName?: string;
  kind?: 'file' | 'folder';
  mimeType?: string;
}

export interface RichUploadFile {
  name: string;
  type?: string;
}

export interface RichUploadHandle {
  readonly uploadId: string;
  /** Accepts files while there is room, marking them uploading; gives the accepted and the refused ones. */
  reserve<F extends RichUploadFile>(files: readonly F[], uploadPath: string): { accepted: F[]; rejected: F[] };
  /** The stored files of this upload (paths with or without a leading "/"); the rest stay uploading. */
  succeed(uploaded: readonly { path: string }[]): void;
  /** Every file of this upload still uploading turns into an error. */
  fail(): void;
  finish(): void;
}

export interface RichSubmission {
  readonly paths: readonly string[];
  /** Ends the submission; on reset the attachments are cleared. */
  finish(reset: boolean): void;
}

export interface RichAttachmentSession {
  readonly scope: string;
  getSnapshot(): RichAttachmentSnapshot;
  subscribe(listener: () => void): () => void;
  add(items: readonly RichAttachmentInput[]): { added: RichSessionAttachment[]; rejected: RichAttachmentInput[] };
  remove(path: string): void;
  beginUpload(): RichUploadHandle;
  /** Null while an upload is pending or an attachment has an upload status (or while submitting, or disposed). */
  beginSubmission(): RichSubmission | null;
  reset(): void;
  dispose(): void;
}

function lastSegment(path: string): string {
  const parts = path.split('/').filter(Boolean);
  return parts[parts.length - 1] ?? path;
}

export function createRichAttachmentSession(scope: string, options: { limit?: number; uploadId?: () => string } = {}): RichAttachmentSession {
  const limit = options.limit ?? MAX_MESSAGE_ATTACHMENT_COUNT;
  let counter = 0;
  const nextUploadId = options.uploadId ?? (() => `upload-${++counter}`);
  let attachments = new Map<string, RichSessionAttachment>();
  const pending = new Set<string>();
  let submitting = false;
  let disposed = false;
  let frozenPaths: readonly string[] | null = null;
  let snapshot: RichAttachmentSnapshot;
  const listeners = new Set<() => void>();

  const publish = () => {
    snapshot = Object.freeze({
      attachments: Object.freeze([...attachments.values()].map((a) => Object.freeze({ ...a }))),
      pendingUploads: pending.size,
      submitting,
      disposed,
      frozenPaths,
    });
    for (const listener of [...listeners]) listener();
  };
  publish();

  const update = (path: string, patch: Partial<RichSessionAttachment>) => {
    const held = attachments.get(path);
    if (held) attachments.set(path, { ...held, ...patch });
  };

  const session: RichAttachmentSession = {
    scope,
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    add(items) {
      if (submitting || disposed) return { added: [], rejected: [...items] };
      const added: RichSessionAttachment[] = [];
      const rejected: RichAttachmentInput[] = [];
      for (const item of items) {
        const path = withLeadingSlash(item.path);
        if (attachments.has(path)) continue;
        if (attachments.size >= limit) {
          rejected.push(item);
          continue;
        }
        const attachment: RichSessionAttachment = { path, fileName: item.fileName ?? lastSegment(path), kind: item.kind ?? 'file', mimeType: item.mimeType };
        attachments.set(path, attachment);
        added.push(attachment);
      }
      if (added.length) publish();
      return { added, rejected };
    },
    remove(path) {
      if (submitting || disposed) return;
      if (attachments.delete(withLeadingSlash(path))) publish();
    },
    beginUpload() {
      const uploadId = nextUploadId();
      const mine = new Set<string>();
      let open = !disposed;
      if (open) {
        pending.add(uploadId);
        publish();
      }
      const settle = (mark: (path: string) => void) => {
        if (!open) return;
        for (const path of mine) if (attachments.get(path)?.status === 'uploading' && attachments.get(path)?.uploadId === uploadId) mark(path);
        open = false;
        pending.delete(uploadId);
        publish();
      };
      return {
        uploadId,
        reserve(files, uploadPath) {
          const accepted: (typeof files)[number][] = [];
          const rejected: (typeof files)[number][] = [];
          for (const file of files) {
            const path = attachmentPathKey(uploadPath, file.name);
            if (!open || submitting || disposed || attachments.size >= limit || attachments.has(path)) {
              rejected.push(file);
              continue;
            }
            attachments.set(path, { path, fileName: lastSegment(path), kind: 'file', mimeType: file.type || undefined, status: 'uploading', uploadId });
            mine.add(path);
            accepted.push(file);
          }
          if (accepted.length) publish();
          return { accepted, rejected };
        },
        succeed(uploaded) {
          if (!open) return;
          let changed = false;
          for (const file of uploaded) {
            const path = withLeadingSlash(file.path);
            if (mine.has(path) && attachments.get(path)?.status === 'uploading') {
              update(path, { status: 'uploaded' });
              changed = true;
            }
          }
          if (changed) publish();
        },
        fail: () => settle((path) => update(path, { status: 'error' })),
        finish: () => settle((path) => update(path, { status: 'error' })),
      };
    },
    beginSubmission() {
      if (submitting || disposed || pending.size > 0) return null;
      for (const a of attachments.values()) if (a.status === 'uploading' || a.status === 'error') return null;
      submitting = true;
      frozenPaths = Object.freeze([...attachments.keys()]);
      publish();
      let done = false;
      return {
        paths: frozenPaths,
        finish(reset) {
          if (done) return;
          done = true;
          submitting = false;
          frozenPaths = null;
          if (reset && !disposed) attachments = new Map();
          publish();
        },
      };
    },
    reset() {
      if (disposed) return;
      attachments = new Map();
      publish();
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      pending.clear();
      publish();
      listeners.clear();
    },
  };
  return session;
}
