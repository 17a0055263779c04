import { apiFetch, isFetchError, versionedPath, withQuery } from '@/lib/api';

import type { DraftAttachment } from './records';

// The service's copy of the drafts. Writes name the revision they start from; a 409 carries the service's draft.

const DRAFTS_PATH = versionedPath('/api/drafts');

export interface ServerDraft {
  message: string;
  /** Sorted by path; paths have no leading "/". */
  attachments: DraftAttachment[];
  model?: string | null;
  reasoningEffort?: string | null;
  revision: number;
}

export interface ServerDraftSummary extends ServerDraft {
  channelId: string;
  replyRootId?: string | null;
  replyRootPreview?: string | null;
  messagePreview?: string | null;
  attachmentNames?: string[];
  attachmentCount?: number;
  updatedAt?: string | null;
}

export type DraftRejectionCode = 'DRAFT_CONFLICT' | 'DRAFT_GENERATION_CLOSED';

export type PutDraftResult = { status: 'accepted'; draft: ServerDraft } | { status: 'rejected'; code: DraftRejectionCode; draft: ServerDraft | null };

export interface PutDraftBody {
  operation: 'save' | 'clear';
  replyRootId?: string | null;
  baseRevision: number;
  /** Only for "clear": the revision the listed draft had. */
  generationRevision?: number;
  message: string;
  attachments: DraftAttachment[];
  model?: string | null;
  reasoningEffort?: string | null;
}

export interface DraftsPage {
  drafts: ServerDraftSummary[];
  nextCursor: string | null;
}

const draftPath = (channelId: string) => `${DRAFTS_PATH}/${encodeURIComponent(channelId)}`;

function normalizeServerDraft(raw: unknown): ServerDraft | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const value = raw as Record<string, unknown>;
  const attachments = Array.isArray(value.attachments)
    ? (value.attachments as Record<string, unknown>[])
        .filter((a) => a && typeof a.path === 'string')
        .map((a) => ({ filename: String(a.filename ?? ''), path: String(a.path).replace(/^\/+/, ''), type: String(a.type ?? 'file') }))
        .sort((x, y) => (x.path < y.path ? -1 : x.path > y.path ? 1 : 0))
    : [];
  return {
    message: typeof value.message === 'string' ? value.message : '',
    attachments,
    model: typeof value.model === 'string' ? value.model : null,
    reasoningEffort: typeof value.reasoningEffort === 'string' ? value.reasoningEffort : null,
    revision: typeof value.revision === 'number' ? value.revision : 0,
  };
}

export async function getDraft(channelId: string, replyRootId?: string | null, signal?: AbortSignal): Promise<ServerDraft | null> {
  try {
    const reply = await apiFetch<unknown>(withQuery(draftPath(channelId), { reply_root_id: replyRootId || undefined }), { signal });
    const body = (reply ?? {}) as Record<string, unknown>;
    return normalizeServerDraft('draft' in body ? body.draft : body);
  } catch (error) {
    if (isFetchError(error) && error.statusCode === 404) return null;
    throw error;
  }
}

/** The rejection a failed write stands for, or undefined when it is another failure. */
export function draftWriteRejection(error: unknown): Extract<PutDraftResult, { status: 'rejected' }> | undefined {
  if (!isFetchError(error) || error.statusCode !== 409) return undefined;
  if (error.code !== 'DRAFT_CONFLICT' && error.code !== 'DRAFT_GENERATION_CLOSED') return undefined;
  const body = (error.body ?? {}) as Record<string, unknown>;
  return { status: 'rejected', code: error.code, draft: normalizeServerDraft(body.draft) };
}

export async function putDraft(channelId: string, body: PutDraftBody, signal?: AbortSignal): Promise<PutDraftResult> {
  const wire: Record<string, unknown> = {
    operation: body.operation,
    baseRevision: body.baseRevision,
    message: body.message,
    attachments: body.attachments,
  };
  if (body.replyRootId) wire.replyRootId = body.replyRootId;
  if (body.operation === 'clear') wire.generationRevision = body.generationRevision ?? body.baseRevision;
  if (body.model !== undefined && body.model !== null) wire.model = body.model;
  if (body.reasoningEffort !== undefined && body.reasoningEffort !== null) wire.reasoningEffort = body.reasoningEffort;
  try {
    const reply = (await apiFetch<unknown>(draftPath(channelId), { method: 'PUT', body: wire, signal })) as Record<string, unknown> | null;
    const draft = normalizeServerDraft(reply && 'draft' in reply ? reply.draft : reply);
    return { status: 'accepted', draft: draft ?? { message: body.message, attachments: body.attachments, revision: body.baseRevision + 1 } };
  } catch (error) {
    const rejection = draftWriteRejection(error);
    if (rejection) return rejection;
    throw error;
  }
}

export async function listDrafts(cursor?: string | null, signal?: AbortSignal): Promise<DraftsPage> {
  const reply = (await apiFetch<unknown>(withQuery(DRAFTS_PATH, { cursor: cursor || undefined }), { signal })) as Record<string, unknown> | null;
  const drafts = Array.isArray(reply?.drafts)
    ? (reply.drafts as Record<string, unknown>[]).flatMap((raw) => {
        const draft = normalizeServerDraft(raw);
        if (!draft || typeof raw.channelId !== 'string') return [];
        const summary: ServerDraftSummary = {
          ...draft,
          channelId: raw.channelId,
          replyRootId: typeof raw.replyRootId === 'string' ? raw.replyRootId : null,
          replyRootPreview: typeof raw.replyRootPreview === 'string' ? raw.replyRootPreview : null,
          messagePreview: typeof raw.messagePreview === 'string' ? raw.messagePreview : null,
          attachmentNames: Array.isArray(raw.attachmentNames) ? raw.attachmentNames.map(String) : [],
          attachmentCount: typeof raw.attachmentCount === 'number' ? raw.attachmentCount : draft.attachments.length,
          updatedAt: typeof raw.updatedAt === 'string' ? raw.updatedAt : null,
        };
        return [summary];
      })
    : [];
  return { drafts, nextCursor: typeof reply?.nextCursor === 'string' && reply.nextCursor ? reply.nextCursor : null };
}
