import type { PutDraftBody, PutDraftResult, ServerDraft } from './api';
import {
  getDraftContentSignature,
  getDraftSemanticSignature,
  getDraftSendContentSignature,
  getDraftSettingsSignature,
  hasModelSettings,
  hasVisibleContent,
  normalizeDraftRecord,
  type DraftAttachment,
  type DraftRecord,
} from './records';

// Keeps one scope's local draft and the service's copy in step: read once (backing off on failure), then write
// each settled change 2000 ms after the last one, one write at a time with at most one more queued. A 409 is
// answered once with the service's revision; a closed generation means the draft was sent elsewhere.

export const READ_RETRY_MIN_MS = 2000;
export const READ_RETRY_MAX_MS = 30000;
export const WRITE_DEBOUNCE_MS = 2000;

export interface DraftSyncApi {
  getDraft(channelId: string, replyRootId: string | null, signal: AbortSignal): Promise<ServerDraft | null>;
  putDraft(channelId: string, body: PutDraftBody, signal: AbortSignal): Promise<PutDraftResult>;
}

export interface DraftSyncLocal {
  read(): DraftRecord | null;
  write(record: DraftRecord | null): void;
  /** Writes what the composer holds but has not stored yet (its 300 ms debounce). */
  flush(): void;
}

export interface DraftTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface DraftSyncOptions {
  roomId: string;
  threadRootId: string | null;
  api: DraftSyncApi;
  local: DraftSyncLocal;
  /** The service's state replaced the local record: the composer shows it. */
  onReplaced?(record: DraftRecord): void;
  timers?: DraftTimers;
  /** Sent-content signatures whose later read from the service must not be restored. */
  fences?: Set<string>;
}

export type DraftSyncPhase = 'closed' | 'reading' | 'hydrated' | 'disposed';

export interface DraftSendReadiness {
  draftSyncEnabled: boolean;
  draftRevision: number | null;
  /** The service's content was taken over while waiting. */
  adoptedServerContent: boolean;
  settingsPending: boolean;
}

const defaultTimers: DraftTimers = { setTimeout: (fn, ms) => setTimeout(fn, ms), clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) };

const attachmentList = (record: DraftRecord): DraftAttachment[] =>
  Object.values(record.attachments)
    .map((a) => ({ filename: a.filename, path: a.path.replace(/^\/+/, ''), type: a.type }))
    .sort((x, y) => (x.path < y.path ? -1 : x.path > y.path ? 1 : 0));

function recordFromServer(draft: ServerDraft, settingsFrom?: DraftRecord | null): Partial<DraftRecord> {
  const attachments: Record<string, DraftAttachment> = {};
  for (const a of draft.attachments) attachments[`/${a.path}`] = { filename: a.filename, path: `/${a.path}`, type: a.type };
  return {
    message: draft.message,
    attachments,
    model: settingsFrom ? settingsFrom.model ?? null : draft.model ?? null,
    reasoningEffort: settingsFrom ? settingsFrom.reasoningEffort ?? null : draft.reasoningEffort ?? null,
    serverRevision: draft.revision,
  };
}

const serverContentSignature = (draft: ServerDraft) => getDraftContentSignature(normalizeDraftRecord(recordFromServer(draft)));
const isAbort = (error: unknown) => error instanceof Error && (error.name === 'AbortError' || error.message === 'Request cancelled');

export class DraftSyncController {
  phase: DraftSyncPhase = 'closed';
  /** A write failed for another reason than a conflict: sends go without draft sync until one succeeds. */
  failed = false;
  private readDelay = READ_RETRY_MIN_MS;
  private readTimer: unknown = null;
  private writeTimer: unknown = null;
  private reading: Promise<void> | null = null;
  private writing: Promise<void> | null = null;
  private queued = false;
  private writeJustSucceeded = false;
  private lastSyncedContent: string | null = null;
  private lastServerContent: string | null = null;
  private lastServerSettings: string | null = null;
  private adopted = false;
  /** A send is being prepared or runs: writes wait until it settles. */
  private holding = false;
  private readonly aborts = new Set<AbortController>();
  private readonly timers: DraftTimers;
  readonly fences: Set<string>;

  constructor(private readonly options: DraftSyncOptions) {
    this.timers = options.timers ?? defaultTimers;
    this.fences = options.fences ?? new Set();
  }

  get revision(): number {
    return this.options.local.read()?.serverRevision ?? 0;
  }

  open(): void {
    if (this.phase !== 'closed') return;
    void this.read();
  }

  /** A local change of this scope (after it was stored). */
  changed(): void {
    if (this.phase === 'disposed') return;
    if (this.phase === 'closed') {
      if (!this.readTimer) void this.read();
      return;
    }
    if (this.phase !== 'hydrated') return;
    if (this.options.local.read()?.syncState !== 'pending') return;
    if (!this.holding) this.writeJustSucceeded = false;
    this.scheduleWrite();
  }

  private scheduleWrite(): void {
    if (this.holding) return;
    if (this.writeTimer) this.timers.clearTimeout(this.writeTimer);
    this.writeTimer = this.timers.setTimeout(() => {
      this.writeTimer = null;
      void this.write();
    }, WRITE_DEBOUNCE_MS);
  }

  private signal(): AbortController {
    const controller = new AbortController();
    this.aborts.add(controller);
    return controller;
  }

  private read(): Promise<void> {
    if (this.reading) return this.reading;
    this.phase = 'reading';
    const run = async () => {
      const { local, api, roomId, threadRootId } = this.options;
      local.flush();
      const before = local.read();
      const abort = this.signal();
      let server: ServerDraft | null;
      try {
        server = await api.getDraft(roomId, threadRootId, abort.signal);
      } catch (error) {
        if (this.phase === 'disposed' || isAbort(error)) return;
        this.phase = 'closed';
        const delay = this.readDelay;
        this.readDelay = Math.min(this.readDelay * 2, READ_RETRY_MAX_MS);
        this.readTimer = this.timers.setTimeout(() => {
          this.readTimer = null;
          void this.read();
        }, delay);
        return;
      } finally {
        this.aborts.delete(abort);
      }
      if (this.phase === 'disposed') return;
      this.readDelay = READ_RETRY_MIN_MS;
      local.flush();
      this.reconcile(before, server);
      this.phase = 'hydrated';
      if (local.read()?.syncState === 'pending') this.scheduleWrite();
    };
    this.reading = run().finally(() => {
      this.reading = null;
    });
    return this.reading;
  }

  private reconcile(before: DraftRecord | null, server: ServerDraft | null): void {
    const { local } = this.options;
    const current = local.read();
    const serverRevision = server?.revision ?? 0;
    if (server) {
      this.lastServerContent = serverContentSignature(server);
      this.lastServerSettings = getDraftSettingsSignature(server);
    }
    const localRevision = current?.serverRevision ?? 0;
    const replace = (record: DraftRecord) => {
      local.write(record);
      if (getDraftContentSignature(record) !== getDraftContentSignature(current ?? normalizeDraftRecord({}))) this.options.onReplaced?.(record);
    };
    const fence = server ? getDraftSendContentSignature(server.message, server.attachments.map((a) => a.path)) : null;

    if (server && fence && this.fences.has(fence) && !hasVisibleContent(current)) {
      const base = current ?? normalizeDraftRecord({});
      const settingsDiffer = hasModelSettings(base) && getDraftSettingsSignature(base) !== getDraftSettingsSignature(server);
      local.write({ ...base, serverRevision, syncState: settingsDiffer ? 'pending' : 'synced' });
      this.fences.clear();
      return;
    }
    this.fences.clear();
    if (!current) {
      if (server) replace(normalizeDraftRecord({ ...recordFromServer(server), syncState: 'synced' }));
      return;
    }
    const pending = current.syncState === 'pending';
    if (pending && localRevision === 0 && !hasVisibleContent(current) && !hasModelSettings(current)) {
      replace(normalizeDraftRecord(server ? { ...current, ...recordFromServer(server), syncState: 'synced' } : { ...current, syncState: 'synced' }));
      return;
    }
    if (pending && !hasVisibleContent(current) && hasModelSettings(current)) {
      if (server) replace(normalizeDraftRecord({ ...current, ...recordFromServer(server, current), syncState: 'pending' }));
      return;
    }
    const changedDuringRead = getDraftSemanticSignature(current) !== getDraftSemanticSignature(before ?? normalizeDraftRecord({}));
    if (changedDuringRead) {
      const settingsUnchanged = getDraftSettingsSignature(current) === getDraftSettingsSignature(before ?? {});
      local.write({
        ...current,
        ...(server && settingsUnchanged ? { model: server.model ?? null, reasoningEffort: server.reasoningEffort ?? null } : {}),
        serverRevision: Math.max(localRevision, serverRevision),
        syncState: 'pending',
      });
      return;
    }
    if ((serverRevision >= localRevision && !pending) || (current.syncState === 'synced' && serverRevision !== localRevision)) {
      const next = server
        ? normalizeDraftRecord({ ...current, ...recordFromServer(server), syncState: 'synced' })
        : normalizeDraftRecord({ ...current, serverRevision: localRevision, syncState: 'synced' });
      if (server || serverRevision !== localRevision) replace(next);
      else if (server === null && hasVisibleContent(current)) {
        // The service has nothing: what is here is still to be written.
        local.write({ ...current, syncState: 'pending' });
      }
      return;
    }
    if (pending && serverRevision > localRevision) local.write({ ...current, serverRevision });
  }

  /** Writes now what waits for the debounce (the page goes to the background). */
  flush(): Promise<void> {
    if (this.writeTimer) {
      this.timers.clearTimeout(this.writeTimer);
      this.writeTimer = null;
      return this.write();
    }
    return this.writing ?? Promise.resolve();
  }

  private write(): Promise<void> {
    if (this.phase !== 'hydrated' || this.holding) return Promise.resolve();
    if (this.writing) {
      this.queued = true;
      return this.writing;
    }
    const record = this.options.local.read();
    if (!record || record.syncState !== 'pending') return Promise.resolve();
    this.writing = this.put(record, record.serverRevision ?? 0, true).finally(() => {
      this.writing = null;
      if (this.queued && this.phase === 'hydrated') {
        this.queued = false;
        void this.write();
      }
    });
    return this.writing;
  }

  private async put(record: DraftRecord, baseRevision: number, mayRetry: boolean): Promise<void> {
    const { api, local, roomId, threadRootId } = this.options;
    const sent = getDraftSemanticSignature(record);
    const abort = this.signal();
    let result: PutDraftResult;
    try {
      result = await api.putDraft(
        roomId,
        {
          operation: 'save',
          replyRootId: threadRootId,
          baseRevision,
          message: record.message,
          attachments: attachmentList(record),
          model: record.model ?? null,
          reasoningEffort: record.reasoningEffort ?? null,
        },
        abort.signal,
      );
    } catch (error) {
      if (!isAbort(error) && this.phase !== 'disposed') this.failed = true;
      return;
    } finally {
      this.aborts.delete(abort);
    }
    if (this.phase === 'disposed') return;
    const current = local.read() ?? normalizeDraftRecord({});
    const unchanged = getDraftSemanticSignature(current) === sent;

    if (result.status === 'accepted') {
      this.failed = false;
      this.writeJustSucceeded = true;
      this.lastSyncedContent = getDraftContentSignature(record);
      this.lastServerContent = serverContentSignature(result.draft);
      this.lastServerSettings = getDraftSettingsSignature(result.draft);
      if ((current.serverRevision ?? 0) > result.draft.revision) return;
      const next: DraftRecord = { ...current, serverRevision: result.draft.revision, syncState: unchanged ? 'synced' : 'pending' };
      if (unchanged) delete next.supersedesRevision;
      local.write(next);
      return;
    }

    const supersedes = record.supersedesRevision !== undefined;
    if (result.code === 'DRAFT_CONFLICT' || supersedes) {
      if (!unchanged) return;
      local.flush();
      let latest = local.read() ?? normalizeDraftRecord({});
      if (getDraftSemanticSignature(latest) !== sent) return;
      if (!mayRetry) {
        // Refused twice: read the service's draft again a little later and go on from there.
        this.failed = true;
        this.phase = 'closed';
        this.readTimer = this.timers.setTimeout(() => {
          this.readTimer = null;
          void this.read();
        }, READ_RETRY_MIN_MS);
        return;
      }
      if (supersedes && result.draft && !hasVisibleContent(latest) && hasModelSettings(latest)) {
        latest = normalizeDraftRecord({ ...latest, ...recordFromServer(result.draft, latest), syncState: 'pending' });
        local.write(latest);
        this.options.onReplaced?.(latest);
      }
      const serverRevision = result.draft?.revision ?? baseRevision;
      await this.put(latest, serverRevision, false);
      return;
    }

    // The draft was sent elsewhere: the service's state wins.
    if (!unchanged) return;
    const replacement = result.draft
      ? normalizeDraftRecord({ ...current, ...recordFromServer(result.draft), syncState: 'synced' })
      : normalizeDraftRecord({ ...current, message: '', attachments: {}, serverRevision: baseRevision, syncState: 'synced' });
    delete replacement.supersedesRevision;
    this.adopted = true;
    this.lastServerContent = getDraftContentSignature(replacement);
    local.write(replacement);
    this.options.onReplaced?.(replacement);
  }

  /** Before a send: stop the debounce, wait for running requests, and say whether the send may close the draft. */
  async prepareSend(sendingContent?: string): Promise<DraftSendReadiness> {
    if (this.writeTimer) {
      this.timers.clearTimeout(this.writeTimer);
      this.writeTimer = null;
    }
    this.adopted = false;
    this.holding = true;
    this.queued = false;
    while (this.reading || this.writing) await (this.reading ?? this.writing);
    const record = this.options.local.read() ?? normalizeDraftRecord({});
    const content = sendingContent ?? getDraftContentSignature(record);
    const known = this.phase === 'hydrated';
    const revision = record.serverRevision ?? 0;
    const synced =
      known &&
      !this.failed &&
      (revision === 0 || this.writeJustSucceeded || content === this.lastSyncedContent || content === this.lastServerContent);
    return {
      draftSyncEnabled: synced,
      draftRevision: synced ? revision : null,
      adoptedServerContent: this.adopted,
      settingsPending: this.lastServerSettings !== null && getDraftSettingsSignature(record) !== this.lastServerSettings,
    };
  }

  /** Content taken over from the service since the last prepare. */
  get adoptedSinceSend(): boolean {
    return this.adopted;
  }

  /** After a send was refused or settled: go on from the current record. */
  resume(): void {
    this.holding = false;
    if (this.phase === 'disposed') return;
    if (this.phase === 'closed') {
      this.open();
      return;
    }
    if (this.options.local.read()?.syncState === 'pending') this.scheduleWrite();
  }

  /** Stops; with `flushFirst` a pending write goes out before. */
  async dispose(flushFirst: boolean): Promise<void> {
    if (this.phase === 'disposed') return;
    if (this.readTimer) this.timers.clearTimeout(this.readTimer);
    this.readTimer = null;
    this.holding = false;
    if (flushFirst && this.phase === 'hydrated') {
      try {
        await this.flush();
        while (this.writing) await this.writing;
      } catch {
        // disposal goes on
      }
    }
    if (this.writeTimer) this.timers.clearTimeout(this.writeTimer);
    this.writeTimer = null;
    this.phase = 'disposed';
    for (const abort of this.aborts) abort.abort();
    this.aborts.clear();
  }
}
