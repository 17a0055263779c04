import { apiFetch, isAppApiUrl, versionedPath, withQuery } from '@/lib/api';
import { queryClient } from '@/lib/query';

import { fetchAuthenticatedImageObjectUrl, toAbsoluteApiUrl, type AttachmentImageRef, type AuthenticatedImageOptions } from './images';

// Images of message attachments named by their app link: the attachment's record is read (through the query cache,
// under the attachments' own key, so an attachment card and the image share one read), then its content URL is
// fetched with the token when it is on the API, or used as it is when it is a plain web address.

/** The fields of an attachment record that an image needs. */
export interface AttachmentImageRecord {
  mimeType?: string | null;
  binary?: boolean | null;
  signedUrl?: string | null;
  signedUrlExpiresAt?: string | null;
  signedUrlFallbackAt?: number | null;
  contentUrl?: string | null;
}

/** Where a view's attachments are read when they are not the room's own (a task's files, a shared document). */
export interface AttachmentImageReadSource {
  key: string;
  read(attachmentId: string, revision: string | undefined, signal?: AbortSignal): Promise<AttachmentImageRecord>;
}

export const ATTACHMENT_READ_FRESH_MS = 1800000;
export const ATTACHMENT_READ_KEEP_MS = 3600000;

const MESSAGES_PATH = versionedPath('/api/messages');

export function attachmentImageQueryKey(ref: AttachmentImageRef, source?: AttachmentImageReadSource): readonly unknown[] {
  const id = ref.revisionId ? `${ref.attachmentId}@${ref.revisionId}` : ref.attachmentId;
  return ['filesystem', 'rooms', ref.roomId, 'attachment', id, '', ...(source ? [source.key] : [])];
}

function readRoomAttachment(ref: AttachmentImageRef, signal?: AbortSignal): Promise<AttachmentImageRecord> {
  const path = `${MESSAGES_PATH}/${encodeURIComponent(ref.roomId)}/attachments/${encodeURIComponent(ref.attachmentId)}`;
  return apiFetch<AttachmentImageRecord>(withQuery(path, { revision: ref.revisionId }), { signal });
}

export function readAttachmentImageRecord(ref: AttachmentImageRef, source?: AttachmentImageReadSource): Promise<AttachmentImageRecord> {
  return queryClient.fetchQuery({
    queryKey: attachmentImageQueryKey(ref, source),
    queryFn: ({ signal }) => (source ? source.read(ref.attachmentId, ref.revisionId, signal) : readRoomAttachment(ref, signal)),
    staleTime: ATTACHMENT_READ_FRESH_MS,
    gcTime: ATTACHMENT_READ_KEEP_MS,
    meta: { persist: false },
  });
}

/** The signed URL while it is good, else the content URL, else "". */
export function attachmentContentUrl(record: AttachmentImageRecord, now = Date.now()): string {
  if (record.signedUrl) {
    const parsed = record.signedUrlExpiresAt ? Date.parse(record.signedUrlExpiresAt) : NaN;
    const expiry = Number.isFinite(parsed) ? parsed : (record.signedUrlFallbackAt ?? undefined);
    if (expiry === undefined || expiry > now) return record.signedUrl;
  }
  return record.contentUrl ?? '';
}

export interface LoadedImage {
  url: string;
  /** An object URL that the caller releases. */
  owned: boolean;
}

export async function loadAttachmentImage(record: AttachmentImageRecord, options: AuthenticatedImageOptions = {}): Promise<LoadedImage> {
  if (record.binary === false || !(record.mimeType ?? '').toLowerCase().startsWith('image/')) throw new Error('Attachment is not an image');
  const content = attachmentContentUrl(record);
  const invalid = () => new Error('Attachment image has an invalid content URL');
  if (!content) throw invalid();
  const absolute = toAbsoluteApiUrl(content);
  if (isAppApiUrl(absolute)) return { url: await fetchAuthenticatedImageObjectUrl(absolute, options), owned: true };
  let parsed: URL;
  try {
    parsed = new URL(absolute);
  } catch {
    throw invalid();
  }
  if ((parsed.protocol !== 'http:' && parsed.protocol !== 'https:') || parsed.username || parsed.password) throw invalid();
  return { url: parsed.href, owned: false };
}
