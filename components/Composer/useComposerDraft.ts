import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { getDraftSeed, htmlToMarkdown, type ComposerAttachment } from '@/lib/composer';
import {
  clearRichTextPocDispatchingMarker,
  createRichDraftExporter,
  clearRichTextPocDraft,
  getRichTextPocDraft,
  getRichTextPocDraftsSnapshot,
  markRichTextPocDraftDispatching,
  restoreRichTextPocDraftsSnapshot,
  retireRichTextPocDispatchingMarker,
  saveRichTextPocDraft,
  useDrafts,
  type DraftContentForComposer,
  type RichDraftExporter,
} from '@/lib/drafts';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';

import { useMessageInputContext } from './MessageInputContext';
import type { RecoveryState, RichDraftDispatchPort } from './rich';
import { useHiddenModelNotice } from './useHiddenModelNotice';

// The composer's draft: the scope's stored text and attachments shown when it opens (or when the service or
// another tab replaces them), what is typed stored as it settles, and the send hand-off for both modes.

export interface ComposerDraftOptions {
  /** The rich editor's HTML now, when it is open. */
  getRichHtml(): string | null;
  roomId: string;
  focusThreadRootId?: string | null;
  pendingDraftScope?: string | null;
}

export function useComposerDraft({ getRichHtml, roomId, focusThreadRootId, pendingDraftScope }: ComposerDraftOptions) {
  const workspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const context = useMessageInputContext();
  const { message, attachments, editingMessage, setMessage, setAttachments, setSelectedModel, setSelectedReasoningEffort } = context;
  // Bumped whenever the draft replaces the composer's content, so the rich editor starts again from it.
  const [loadCount, setLoadCount] = useState(0);
  // The attachments the stored draft brought back: checked before they can be sent again.
  const [restoredPaths, setRestoredPaths] = useState<ReadonlySet<string>>(() => new Set());
  // The model a shown draft named, until the room's catalog has said whether the workspace hides it.
  const [draftModel, setDraftModel] = useState<string | null>(null);

  const show = useCallback(
    (content: DraftContentForComposer) => {
      setMessage(content.message);
      setRestoredPaths(new Set(content.attachments.keys()));
      setAttachments((previous) => {
        const next = new Map<string, ComposerAttachment>(content.attachments);
        for (const [path, a] of previous) if (a.uploadStatus === 'uploading' && !next.has(path)) next.set(path, a);
        return next;
      });
      // The scope's own model choice; without one the composer keeps the room's default.
      if (content.model) setSelectedModel(content.model);
      setDraftModel(content.model ?? null);
      if (content.reasoningEffort) setSelectedReasoningEffort(content.reasoningEffort);
      setLoadCount((n) => n + 1);
    },
    [setMessage, setAttachments, setSelectedModel, setSelectedReasoningEffort],
  );

  const drafts = useDrafts({
    roomId,
    pendingLandingScope: pendingDraftScope,
    threadRootId: focusThreadRootId ?? null,
    workspaceId,
    message,
    attachments,
    editing: !!editingMessage,
    onLoad: show,
    onClear: show,
  });
  const scope = drafts.draftScope;
  const modelChecked = useCallback(() => setDraftModel(null), []);
  useHiddenModelNotice(roomId, workspaceId ?? null, draftModel, setSelectedModel, modelChecked);

  // The rich editor's own copy, exported at most every 2 s while it changes.
  const html = useRef(getRichHtml);
  useEffect(() => {
    html.current = getRichHtml;
  });
  const exporter = useRef<RichDraftExporter | null>(null);
  // An export that overran its time: the rich send waits until one finishes in time (typing goes on).
  const [richExportHealthy, setRichExportHealthy] = useState(true);
  useEffect(() => {
    const current = createRichDraftExporter({
      exportHtml: () => html.current(),
      toMarkdown: (source) => {
        const markdown = htmlToMarkdown(source);
        return markdown === '' || getDraftSeed(markdown).mode === 'rich' ? markdown : null;
      },
      save: (markdown) => void saveRichTextPocDraft(scope, markdown),
      onHealthChange: setRichExportHealthy,
    });
    exporter.current = current;
    return () => {
      if (exporter.current === current) exporter.current = null;
      // The next scope's exporter starts healthy.
      setRichExportHealthy(true);
      void current.flush().finally(() => current.dispose());
    };
  }, [scope]);
  const richChanged = useCallback(() => exporter.current?.trigger(), []);

  const richPort = useMemo<RichDraftDispatchPort>(
    () => ({
      markDispatching: (attemptId, markdown) => markRichTextPocDraftDispatching(scope, attemptId, markdown, { allowEmpty: true }) === 'verified',
      snapshot: () => getRichTextPocDraftsSnapshot(),
      restore: (snapshot) => {
        if (snapshot && typeof snapshot === 'object') restoreRichTextPocDraftsSnapshot(snapshot as Parameters<typeof restoreRichTextPocDraftsSnapshot>[0]);
      },
      retireDispatching: (attemptId) => retireRichTextPocDispatchingMarker(scope, attemptId) === 'cleared',
      isDispatching: (attemptId, markdown) => {
        const entry = getRichTextPocDraft(scope);
        return entry?.state === 'dispatching' && entry.attemptId === attemptId && entry.markdown === markdown;
      },
      clearDispatching: (attemptId) => {
        if (attemptId === null) return clearRichTextPocDraft(scope);
        const result = clearRichTextPocDispatchingMarker(scope, attemptId);
        return result === 'cleared' || result === 'mismatch';
      },
      // The sent text is gone from the editor; the stored draft follows with the next write.
      discard: () => setMessage(''),
    }),
    [scope, setMessage],
  );

  // A composer that opens on a rich draft still marked as being sent shows it for recovery.
  const [initialRecovery] = useState<RecoveryState | null>(() => {
    const entry = getRichTextPocDraft(scope);
    return entry?.state === 'dispatching' ? { reason: 'maybe-sent', markdown: entry.markdown } : null;
  });

  return { ...drafts, loadCount, restoredPaths, richExportHealthy, richChanged, richPort, initialRecovery };
}
