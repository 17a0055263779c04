import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';

import type { AttachmentsMap, ComposerAttachment, DraftSendPort, PreparedDraftSend, SentContent } from '@/lib/composer';
import { useConnectivity } from '@/lib/connectivity';
import { UserStore } from '@/lib/storage';

import { getDraft, putDraft } from './api';
import { notifyDraftCleared, onDraftChanged, onDraftCleared, readDraft, writeDraft } from './localDrafts';
import {
  getDraftContentSignature,
  getDraftSemanticSignature,
  getDraftSendContentSignature,
  hasVisibleContent,
  mergeDraftRecord,
  normalizeDraftRecord,
  writeDraftContent,
  type DraftAttachment,
  type DraftRecord,
} from './records';
import { settleDraft, type CapturedDraft } from './settle';
import { getDraftScopeKey } from './scope';
import { DraftSyncController } from './sync';

// The composer's side of its draft: load the scope's record when it opens, store what is typed 300 ms after the
// last change (sooner before a send, on leaving the scope, on unmount, when editing starts and when the page goes
// to the background), follow clears from elsewhere, and keep the service's copy in step.

export const LOCAL_WRITE_DEBOUNCE_MS = 300;

export interface DraftContentForComposer {
  message: string;
  /** The stored (uploaded) attachments, as the composer keeps them. */
  attachments: Map<string, ComposerAttachment>;
  model?: string | null;
  reasoningEffort?: string | null;
}

export interface UseDraftsOptions {
  roomId: string | null | undefined;
  pendingLandingScope?: string | null;
  threadRootId?: string | null;
  workspaceId?: string | null;
  /** The composer's text and attachments now. */
  message: string;
  attachments: AttachmentsMap;
  editing: boolean;
  /** Drafting to the service is on (off for a composer that keeps no server draft). */
  syncEnabled?: boolean;
  /** The scope's draft is shown (opening, or replaced from the service). */
  onLoad(content: DraftContentForComposer): void;
  /** The draft was emptied elsewhere (or left with a remainder after a send): the composer shows `content`. */
  onClear(content: DraftContentForComposer): void;
}

export interface UseDraftsResult {
  draftScope: string;
  isDraftSettled: boolean;
  draftPort: DraftSendPort;
  flush(): void;
  selectModel(model: string): void;
  selectReasoningEffort(effort: string): void;
}

const visits = new Map<string, number>();
const generations = new Map<string, number>();
const bump = (map: Map<string, number>, scope: string) => {
  const next = (map.get(scope) ?? 0) + 1;
  map.set(scope, next);
  return next;
};

function userKey(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

/** The uploaded attachments of the composer as a draft stores them. */
export function storedAttachmentsOf(attachments: AttachmentsMap): Record<string, DraftAttachment> {
  const out: Record<string, DraftAttachment> = {};
  for (const [path, a] of attachments) if (!a.uploadStatus && !a.existing) out[path] = { filename: a.fileName, path: a.path, type: a.kind };
  return out;
}

function allAttachmentsOf(attachments: AttachmentsMap): Record<string, DraftAttachment> {
  const out: Record<string, DraftAttachment> = {};
  for (const [path, a] of attachments) out[path] = { filename: a.fileName, path: a.path, type: a.kind };
  return out;
}

export function toComposerContent(record: DraftRecord | null): DraftContentForComposer {
  const attachments = new Map<string, ComposerAttachment>();
  for (const [path, a] of Object.entries(record?.attachments ?? {})) {
    attachments.set(path, { path, fileName: a.filename, kind: a.type === 'folder' ? 'folder' : 'file' });
  }
  return { message: record?.message ?? '', attachments, model: record?.model, reasoningEffort: record?.reasoningEffort };
}

export function useDrafts(options: UseDraftsOptions): UseDraftsResult {
  const { roomId, pendingLandingScope, threadRootId = null, editing, syncEnabled = true } = options;
  const scope = roomId ? getDraftScopeKey(roomId, threadRootId) : (pendingLandingScope ?? '');
  const connectivity = useConnectivity();
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });
  // The scope whose record the composer shows; typing before that is not stored over it.
  const loadedScope = useRef<string | null>(null);
  // What was typed and not stored yet.
  const unsaved = useRef<{ message: string; attachments: AttachmentsMap } | null>(null);
  // Set when the draft was just handed to the composer: this commit's content is from before it.
  const justLoaded = useRef(false);
  const lastWritten = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const visit = useRef(0);
  const generation = useRef(0);
  const controller = useRef<DraftSyncController | null>(null);
  const mounted = useRef(true);

  const contentSignature = (message: string, attachments: AttachmentsMap) => getDraftContentSignature({ message, attachments: storedAttachmentsOf(attachments) });

  // Stores what was typed when it differs from what was last stored.
  const writeNow = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const content = unsaved.current;
    unsaved.current = null;
    if (!scope || !content || loadedScope.current !== scope) return;
    const signature = contentSignature(content.message, content.attachments);
    if (signature === lastWritten.current) return;
    lastWritten.current = signature;
    const { workspaceId } = latest.current;
    writeDraft(scope, writeDraftContent(readDraft(scope), { message: content.message, attachments: storedAttachmentsOf(content.attachments), workspaceId: workspaceId ?? null }));
  }, [scope]);

  const forget = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    unsaved.current = null;
  };

  // Opening a scope: move a landing draft in, then show the record.
  useEffect(() => {
    if (!scope) return;
    mounted.current = true;
    const { pendingLandingScope: landing } = latest.current;
    if (roomId && landing) {
      const moved = readDraft(landing);
      if (moved && hasVisibleContent(moved) && !hasVisibleContent(readDraft(scope))) {
        writeDraft(scope, mergeDraftRecord(readDraft(scope), { message: moved.message, attachments: moved.attachments, model: moved.model, reasoningEffort: moved.reasoningEffort, creationType: moved.creationType }));
        writeDraft(landing, null);
      }
    }
    visit.current = bump(visits, scope);
    generation.current = bump(generations, scope);
    const record = readDraft(scope);
    lastWritten.current = getDraftContentSignature(record ?? normalizeDraftRecord({}));
    if (record && (hasVisibleContent(record) || record.model || record.reasoningEffort)) {
      justLoaded.current = true;
      latest.current.onLoad(toComposerContent(record));
    }
    loadedScope.current = scope;
    const stopClear = onDraftCleared(scope, (next) => {
      forget();
      lastWritten.current = getDraftContentSignature(next);
      latest.current.onClear(toComposerContent(next));
    });
    return () => {
      stopClear();
      writeNow();
      loadedScope.current = null;
    };
  }, [scope, roomId, writeNow]);

  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  // Typing: a trailing 300 ms debounce.
  const { message, attachments } = options;
  useEffect(() => {
    if (!scope || editing || loadedScope.current !== scope) return;
    if (justLoaded.current) {
      justLoaded.current = false;
      return;
    }
    if (contentSignature(message, attachments) === lastWritten.current) {
      forget();
      return;
    }
    unsaved.current = { message, attachments };
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(writeNow, LOCAL_WRITE_DEBOUNCE_MS);
  }, [scope, editing, message, attachments, writeNow]);

  // Starting an edit stores what was typed first; ending it brings the draft back.
  const wasEditing = useRef(editing);
  useLayoutEffect(() => {
    if (editing === wasEditing.current) return;
    wasEditing.current = editing;
    if (editing) {
      writeNow();
      return;
    }
    const record = readDraft(scope);
    lastWritten.current = getDraftContentSignature(record ?? normalizeDraftRecord({}));
    justLoaded.current = true;
    latest.current.onLoad(toComposerContent(record));
  }, [editing, scope, writeNow]);

  // The service's copy: one controller while online, not editing and in a room.
  const online = connectivity === 'online';
  const active = syncEnabled && online && !editing && !!roomId && !!userKey();
  useEffect(() => {
    if (!active || !roomId) return;
    const sync = new DraftSyncController({
      roomId,
      threadRootId,
      api: { getDraft, putDraft },
      local: { read: () => readDraft(scope), write: (record) => writeDraft(scope, record), flush: writeNow },
      onReplaced: (record) => {
        forget();
        lastWritten.current = getDraftContentSignature(record);
        latest.current.onLoad(toComposerContent(record));
      },
    });
    controller.current = sync;
    const stopChanges = onDraftChanged(scope, () => sync.changed());
    sync.open();
    return () => {
      stopChanges();
      if (controller.current === sync) controller.current = null;
      void sync.dispose(true);
    };
  }, [active, roomId, threadRootId, scope, writeNow]);

  // The page goes to the background: write everything now.
  useEffect(() => {
    if (typeof document === 'undefined') return;
    const onVisibility = () => {
      if (document.visibilityState !== 'hidden') return;
      writeNow();
      void controller.current?.flush();
    };
    const onHide = () => {
      writeNow();
      void controller.current?.flush();
    };
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('pagehide', onHide);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('pagehide', onHide);
    };
  }, [writeNow]);

  const captured = useRef<CapturedDraft | null>(null);
  const draftPort = useMemo<DraftSendPort>(
    () => ({
      prepareDraftSend: async (): Promise<PreparedDraftSend> => {
        if (!latest.current.editing) unsaved.current = { message: latest.current.message, attachments: latest.current.attachments };
        writeNow();
        const record = readDraft(scope) ?? normalizeDraftRecord({});
        const sync = controller.current;
        const sending = allAttachmentsOf(latest.current.attachments);
        const readiness = sync ? await sync.prepareSend(getDraftContentSignature(record)) : null;
        const after = readDraft(scope) ?? record;
        captured.current = {
          storeKey: userKey(),
          scope,
          visit: visit.current,
          composerGeneration: generation.current,
          message: record.message,
          attachments: sending,
          revision: after.serverRevision ?? 0,
          semanticSignature: getDraftSemanticSignature(after),
          draftSynced: readiness?.draftSyncEnabled ?? false,
          model: after.model,
          reasoningEffort: after.reasoningEffort,
        };
        return { draftSyncEnabled: readiness?.draftSyncEnabled ?? false, draftRevision: readiness?.draftRevision ?? null };
      },
      resumeDraftSync: () => controller.current?.resume(),
      settleDraftSend: (sent: SentContent) => {
        const capture = captured.current;
        captured.current = null;
        if (!capture) return 'reset';
        const open = mounted.current && visit.current === capture.visit;
        const { message, attachments, editing: isEditing } = latest.current;
        const sync = controller.current;
        const outcome = settleDraft({
          captured: capture,
          sent,
          storeKey: userKey(),
          stored: readDraft(capture.scope),
          composer: open ? { visit: visit.current, generation: generation.current, editing: isEditing, message, attachments: allAttachmentsOf(attachments) } : null,
          adoptedContentSignature: sync?.adoptedSinceSend ? getDraftContentSignature(readDraft(capture.scope) ?? normalizeDraftRecord({})) : null,
        });
        if (outcome.kind === 'preserve') {
          sync?.resume();
          return 'preserve';
        }
        forget();
        lastWritten.current = getDraftContentSignature(outcome.record);
        if (outcome.fence && sync) sync.fences.add(getDraftSendContentSignature(sent.message, sent.filePaths));
        writeDraft(capture.scope, hasVisibleContent(outcome.record) || outcome.record.serverRevision ? outcome.record : null);
        // The open composer (and any other of this scope) shows what remains.
        notifyDraftCleared(capture.scope, outcome.record);
        sync?.resume();
        return outcome.disposition;
      },
    }),
    [scope, writeNow],
  );

  const selectModel = useCallback(
    (model: string) => {
      if (scope) writeDraft(scope, mergeDraftRecord(readDraft(scope), { model }));
    },
    [scope],
  );
  const selectReasoningEffort = useCallback(
    (effort: string) => {
      if (scope) writeDraft(scope, mergeDraftRecord(readDraft(scope), { reasoningEffort: effort }));
    },
    [scope],
  );

  // The local record is read synchronously when the scope opens.
  return { draftScope: scope, isDraftSettled: !!scope, draftPort, flush: writeNow, selectModel, selectReasoningEffort };
}
