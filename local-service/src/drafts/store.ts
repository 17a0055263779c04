// Each person's drafts per room and thread, with revisions and generations: a save names the revision it starts
// from; a send that carries the draft closes its generation, and writes from before that are refused.

export interface StoredAttachment {
  filename: string;
  path: string;
  type: string;
}

export interface StoredDraft {
  userId: string;
  channelId: string;
  replyRootId: string | null;
  message: string;
  attachments: StoredAttachment[];
  model: string | null;
  reasoningEffort: string | null;
  revision: number;
  /** Writes based on a revision below this belong to a closed generation. */
  generationStart: number;
  updatedAt: string;
}

export type DraftWrite = {
  operation: 'save' | 'clear';
  baseRevision: number;
  generationRevision?: number;
  message: string;
  attachments: StoredAttachment[];
  model?: string | null;
  reasoningEffort?: string | null;
};

export type WriteOutcome = { ok: true; draft: StoredDraft } | { ok: false; code: 'DRAFT_CONFLICT' | 'DRAFT_GENERATION_CLOSED'; draft: StoredDraft | null };

export const draftKey = (userId: string, channelId: string, replyRootId: string | null) => `${userId}|${channelId}|${replyRootId ?? ''}`;

export class DraftStore {
  readonly drafts = new Map<string, StoredDraft>();

  get(userId: string, channelId: string, replyRootId: string | null): StoredDraft | undefined {
    return this.drafts.get(draftKey(userId, channelId, replyRootId));
  }

  write(userId: string, channelId: string, replyRootId: string | null, write: DraftWrite, now = new Date()): WriteOutcome {
    const key = draftKey(userId, channelId, replyRootId);
    const current = this.drafts.get(key);
    const revision = current?.revision ?? 0;
    if (current && write.baseRevision < current.generationStart) return { ok: false, code: 'DRAFT_GENERATION_CLOSED', draft: current };
    if (write.baseRevision !== revision) return { ok: false, code: 'DRAFT_CONFLICT', draft: current ?? null };
    if (write.operation === 'clear' && current && write.generationRevision !== undefined && write.generationRevision < current.generationStart) {
      return { ok: false, code: 'DRAFT_GENERATION_CLOSED', draft: current };
    }
    const clear = write.operation === 'clear';
    const next: StoredDraft = {
      userId,
      channelId,
      replyRootId,
      message: clear ? '' : write.message,
      attachments: clear ? [] : [...write.attachments].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0)),
      model: write.model ?? current?.model ?? null,
      reasoningEffort: write.reasoningEffort ?? current?.reasoningEffort ?? null,
      revision: revision + 1,
      generationStart: current?.generationStart ?? 0,
      updatedAt: now.toISOString(),
    };
    this.drafts.set(key, next);
    return { ok: true, draft: next };
  }

  /** A send carried the draft at `revision`: its content goes and its generation ends. */
  closeGeneration(userId: string, channelId: string, replyRootId: string | null, now = new Date()): StoredDraft | undefined {
    const key = draftKey(userId, channelId, replyRootId);
    const current = this.drafts.get(key);
    if (!current) return undefined;
    const next: StoredDraft = { ...current, message: '', attachments: [], revision: current.revision + 1, updatedAt: now.toISOString() };
    next.generationStart = next.revision;
    this.drafts.set(key, next);
    return next;
  }

  /** Another device took a turn: the revision moves on with the same content. */
  bump(userId: string, channelId: string, replyRootId: string | null, message?: string, now = new Date()): StoredDraft {
    const key = draftKey(userId, channelId, replyRootId);
    const current = this.drafts.get(key);
    const next: StoredDraft = {
      userId,
      channelId,
      replyRootId,
      message: message ?? current?.message ?? '',
      attachments: current?.attachments ?? [],
      model: current?.model ?? null,
      reasoningEffort: current?.reasoningEffort ?? null,
      revision: (current?.revision ?? 0) + 1,
      generationStart: current?.generationStart ?? 0,
      updatedAt: now.toISOString(),
    };
    this.drafts.set(key, next);
    return next;
  }

  list(userId: string): StoredDraft[] {
    return [...this.drafts.values()]
      .filter((d) => d.userId === userId && (d.message.trim() !== '' || d.attachments.length > 0))
      .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : draftKey(a.userId, a.channelId, a.replyRootId) < draftKey(b.userId, b.channelId, b.replyRootId) ? -1 : 1));
  }
}
