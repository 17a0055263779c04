// The local draft record of one scope: what it holds, how it is normalised and compared, and how changes are laid
// over it.

export type DraftSyncState = 'pending' | 'synced';

export interface DraftAttachment {
  filename: string;
  path: string;
  type: string;
}

export interface DraftRecord {
  message: string;
  attachments: Record<string, DraftAttachment>;
  workspaceId?: string | null;
  updatedAt?: string;
  creationType?: string;
  model?: string | null;
  reasoningEffort?: string | null;
  serverRevision?: number;
  supersedesRevision?: number;
  syncState?: DraftSyncState;
}

/** Only assistant creation types are worth keeping with a draft. */
export const DRAFT_CREATION_TYPES: readonly string[] = ['slides', 'document', 'artifact', 'image', 'video', 'scheduled-task'];

const RETIRED_FIELDS = ['localGeneration', 'supersedesBoundaryId'] as const;

export const EMPTY_DRAFT: DraftRecord = Object.freeze({ message: '', attachments: Object.freeze({}) as Record<string, DraftAttachment> });

export function hasVisibleContent(record: Pick<DraftRecord, 'message' | 'attachments'> | null | undefined): boolean {
  if (!record) return false;
  return (record.message ?? '').trim() !== '' || Object.keys(record.attachments ?? {}).length > 0;
}

export function hasModelSettings(record: DraftRecord | null | undefined): boolean {
  return !!record && (!!record.model || !!record.reasoningEffort);
}

/** A record read from storage, made whole: older forms become "pending" when they hold content. */
export function normalizeDraftRecord(raw: unknown): DraftRecord {
  const value = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
  const attachments: Record<string, DraftAttachment> = {};
  if (typeof value.attachments === 'object' && value.attachments !== null) {
    for (const [path, a] of Object.entries(value.attachments as Record<string, unknown>)) {
      if (typeof a !== 'object' || a === null) continue;
      const item = a as Record<string, unknown>;
      attachments[path] = { filename: String(item.filename ?? ''), path: String(item.path ?? path), type: String(item.type ?? 'file') };
    }
  }
  const record: DraftRecord = { message: typeof value.message === 'string' ? value.message : '', attachments };
  if (typeof value.workspaceId === 'string' || value.workspaceId === null) record.workspaceId = value.workspaceId;
  if (typeof value.updatedAt === 'string') record.updatedAt = value.updatedAt;
  if (typeof value.creationType === 'string' && DRAFT_CREATION_TYPES.includes(value.creationType)) record.creationType = value.creationType;
  if (typeof value.model === 'string' || value.model === null) record.model = value.model;
  if (typeof value.reasoningEffort === 'string' || value.reasoningEffort === null) record.reasoningEffort = value.reasoningEffort;
  if (typeof value.serverRevision === 'number' && Number.isFinite(value.serverRevision)) record.serverRevision = value.serverRevision;
  if (typeof value.supersedesRevision === 'number' && Number.isFinite(value.supersedesRevision)) record.supersedesRevision = value.supersedesRevision;

  const state = value.syncState;
  const retired = RETIRED_FIELDS.some((f) => f in value) || state === 'terminal';
  if (hasVisibleContent(record)) {
    record.syncState = state === undefined || state === null || retired ? 'pending' : state === 'synced' ? 'synced' : 'pending';
  } else if (state === 'pending' || state === 'synced') {
    record.syncState = state;
  }
  return record;
}

function normalizedPath(path: string): string {
  return path.replace(/^\/+/, '');
}

/** What the draft says: its text and attachments, independent of order and leading slashes. */
export function getDraftContentSignature(record: Pick<DraftRecord, 'message' | 'attachments'>): string {
  const attachments = Object.values(record.attachments ?? {})
    .map((a) => [a.filename, normalizedPath(a.path), a.type])
    .sort((x, y) => (x[1] < y[1] ? -1 : x[1] > y[1] ? 1 : 0));
  return JSON.stringify([record.message ?? '', attachments]);
}

export function getDraftSemanticSignature(record: DraftRecord): string {
  return JSON.stringify([getDraftContentSignature(record), record.model ?? null, record.reasoningEffort ?? null]);
}

export function getDraftSettingsSignature(record: Pick<DraftRecord, 'model' | 'reasoningEffort'>): string {
  return JSON.stringify([record.model ?? null, record.reasoningEffort ?? null]);
}

/** A stable digest of what a send carried, for telling a later read of the same content apart. */
export function getDraftSendContentSignature(message: string, attachmentPaths: Iterable<string>): string {
  const paths = [...new Set([...attachmentPaths].map(normalizedPath))].sort();
  return digest128(JSON.stringify([message.trim(), paths]));
}

// Four independent 32-bit FNV-1a lanes: 32 hex digits. Stable within the client is all it needs.
function digest128(text: string): string {
  const seeds = [0x811c9dc5, 0x01000193, 0x9e3779b9, 0x85ebca6b];
  return seeds
    .map((seed, lane) => {
      let h = seed >>> 0;
      for (let i = 0; i < text.length; i += 1) {
        h ^= text.charCodeAt(i) + lane;
        h = Math.imul(h, 0x01000193) >>> 0;
      }
      h ^= h >>> 15;
      h = Math.imul(h, 0x2c1b3c6d) >>> 0;
      h ^= h >>> 12;
      return (h >>> 0).toString(16).padStart(8, '0');
    })
    .join('');
}

/** Lays `change` over the record: a change of content or settings makes it pending unless it sets the state. */
export function mergeDraftRecord(record: DraftRecord | null | undefined, change: Partial<DraftRecord>): DraftRecord {
  const base = normalizeDraftRecord(record ?? {});
  const next: DraftRecord = { ...base, ...change };
  for (const key of Object.keys(change) as (keyof DraftRecord)[]) if (change[key] === undefined) delete next[key];
  if (!('syncState' in change) || change.syncState === undefined) {
    if (getDraftSemanticSignature(next) !== getDraftSemanticSignature(base)) next.syncState = 'pending';
  }
  return next;
}

/** Applies `update` to the scope's record of a drafts map and returns the new map (the old one is left alone). */
export function updateDraftRecord(
  drafts: Record<string, unknown> | null | undefined,
  scope: string,
  update: Partial<DraftRecord> | ((record: DraftRecord) => Partial<DraftRecord>),
): Record<string, unknown> {
  const current = normalizeDraftRecord(drafts?.[scope]);
  const change = typeof update === 'function' ? update(current) : update;
  return { ...(drafts ?? {}), [scope]: mergeDraftRecord(current, change) };
}

export interface DraftContent {
  message: string;
  attachments: Record<string, DraftAttachment>;
  workspaceId?: string | null;
}

/** The composer's content written into a record; updatedAt moves only when there is something to see. */
export function writeDraftContent(record: DraftRecord | null | undefined, content: DraftContent, now: () => Date = () => new Date()): DraftRecord {
  const change: Partial<DraftRecord> = { message: content.message, attachments: content.attachments, workspaceId: content.workspaceId ?? null };
  if (hasVisibleContent(content)) change.updatedAt = now().toISOString();
  return mergeDraftRecord(record, change);
}
