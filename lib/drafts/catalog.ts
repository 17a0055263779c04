import { isFetchError } from '@/lib/api';

import { putDraft, type PutDraftResult, type ServerDraftSummary } from './api';
import { readDraft, writeDraft } from './localDrafts';
import { hasVisibleContent, normalizeDraftRecord, type DraftRecord } from './records';
import { getDraftScopeKey, parseDraftScopeKey } from './scope';

// The drafts list as data: the service's summaries merged page by page, the local records beside them, one entry
// per scope, newest first; and deleting an entry on both sides.

export type DraftEntrySource = 'server' | 'local' | 'both';

export interface DraftCatalogEntry {
  scope: string;
  roomId: string;
  threadRootId: string | null;
  source: DraftEntrySource;
  message: string;
  attachmentNames: string[];
  attachmentCount: number;
  updatedAt: string | null;
  /** The service's revision of this draft (0 when it has none). */
  listedRevision: number;
  local: DraftRecord | null;
  summary: ServerDraftSummary | null;
}

export const summaryScope = (s: ServerDraftSummary) => getDraftScopeKey(s.channelId, s.replyRootId ?? null);

/** Pages merged per scope, the highest revision kept. */
export function mergeDraftSummaryPages(pages: readonly (readonly ServerDraftSummary[])[]): ServerDraftSummary[] {
  const byScope = new Map<string, ServerDraftSummary>();
  for (const page of pages) {
    for (const summary of page) {
      const scope = summaryScope(summary);
      const known = byScope.get(scope);
      if (!known || summary.revision > known.revision) byScope.set(scope, summary);
    }
  }
  return [...byScope.values()];
}

const byNewest = (a: DraftCatalogEntry, b: DraftCatalogEntry) => {
  if (a.updatedAt && b.updatedAt && a.updatedAt !== b.updatedAt) return a.updatedAt < b.updatedAt ? 1 : -1;
  if (!!a.updatedAt !== !!b.updatedAt) return a.updatedAt ? -1 : 1;
  return a.scope < b.scope ? -1 : a.scope > b.scope ? 1 : 0;
};

/**
 * The entries of the list. `readable` leaves out rooms the user cannot read and deleted thread roots (undefined
 * while it is not known yet keeps the entry).
 */
export function buildDraftCatalog(
  summaries: readonly ServerDraftSummary[],
  localRecords: Record<string, DraftRecord>,
  readable: (roomId: string, threadRootId: string | null) => boolean | undefined = () => true,
): DraftCatalogEntry[] {
  const entries = new Map<string, DraftCatalogEntry>();
  for (const summary of summaries) {
    const scope = summaryScope(summary);
    const local = localRecords[scope] ?? null;
    if (local && !hasVisibleContent(local) && (local.serverRevision ?? 0) >= summary.revision) continue;
    entries.set(scope, {
      scope,
      roomId: summary.channelId,
      threadRootId: summary.replyRootId ?? null,
      source: 'server',
      message: summary.message,
      attachmentNames: summary.attachmentNames ?? summary.attachments.map((a) => a.filename),
      attachmentCount: summary.attachmentCount ?? summary.attachments.length,
      updatedAt: summary.updatedAt ?? null,
      listedRevision: summary.revision,
      local,
      summary,
    });
  }
  for (const [scope, record] of Object.entries(localRecords)) {
    if (!hasVisibleContent(record)) continue;
    const where = parseDraftScopeKey(scope);
    if (!where) continue;
    const listed = entries.get(scope);
    const attachments = Object.values(record.attachments);
    entries.set(scope, {
      scope,
      roomId: where.roomId,
      threadRootId: where.threadRootId,
      source: listed || (record.serverRevision ?? 0) > 0 ? 'both' : 'local',
      message: record.message,
      attachmentNames: attachments.map((a) => a.filename),
      attachmentCount: attachments.length,
      updatedAt: record.updatedAt ?? listed?.updatedAt ?? null,
      listedRevision: listed?.listedRevision ?? 0,
      local: record,
      summary: listed?.summary ?? null,
    });
  }
  return [...entries.values()].filter((e) => readable(e.roomId, e.threadRootId) !== false).sort(byNewest);
}

export type DeleteDraftResult = 'deleted' | 'kept' | 'failed';

const isGone = (error: unknown) => isFetchError(error) && (error.statusCode === 403 || error.statusCode === 404);

/** Deletes an entry: a "clear" at the service (one retry on a conflict), then the local record. */
export async function deleteDraftEntry(entry: DraftCatalogEntry, api: { putDraft: typeof putDraft } = { putDraft }): Promise<DeleteDraftResult> {
  const local = readDraft(entry.scope);
  const clearLocal = () => {
    const revision = Math.max(local?.serverRevision ?? 0, entry.listedRevision);
    // A record the service knows stays as an empty one at its revision, so an older copy is not read back.
    writeDraft(entry.scope, local && revision > 0 ? normalizeDraftRecord({ ...local, message: '', attachments: {}, syncState: 'synced', serverRevision: revision }) : null);
    return 'deleted' as const;
  };
  if (!entry.summary && !(local?.serverRevision ?? 0)) return clearLocal();
  const settings = { model: local?.model ?? entry.summary?.model ?? null, reasoningEffort: local?.reasoningEffort ?? entry.summary?.reasoningEffort ?? null };
  const clear = (baseRevision: number) =>
    api.putDraft(entry.roomId, {
      operation: 'clear',
      replyRootId: entry.threadRootId,
      baseRevision,
      generationRevision: entry.listedRevision,
      message: '',
      attachments: [],
      ...settings,
    });
  try {
    let result: PutDraftResult = await clear(Math.max(local?.serverRevision ?? 0, entry.listedRevision));
    if (result.status === 'rejected' && result.code === 'DRAFT_CONFLICT' && result.draft) result = await clear(result.draft.revision);
    if (result.status === 'accepted' || result.code === 'DRAFT_GENERATION_CLOSED' || !result.draft) {
      const stillThere = result.status === 'rejected' && result.draft && hasVisibleContent({ message: result.draft.message, attachments: Object.fromEntries(result.draft.attachments.map((a) => [a.path, a])) });
      if (stillThere) return 'kept';
      return clearLocal();
    }
    return 'kept';
  } catch (error) {
    if (isGone(error)) return clearLocal();
    console.error('Draft could not be deleted:', error);
    return 'failed';
  }
}
