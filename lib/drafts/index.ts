export { getDraftScopeKey, getPendingLandingDraftScope, isPendingLandingScope, parseDraftScopeKey } from './scope';
export {
  DRAFT_CREATION_TYPES,
  getDraftContentSignature,
  getDraftSemanticSignature,
  getDraftSendContentSignature,
  hasVisibleContent,
  mergeDraftRecord,
  normalizeDraftRecord,
  updateDraftRecord,
  writeDraftContent,
  type DraftAttachment,
  type DraftRecord,
  type DraftSyncState,
} from './records';
export { draftWriteRejection, getDraft, listDrafts, putDraft, type DraftsPage, type PutDraftBody, type PutDraftResult, type ServerDraft, type ServerDraftSummary } from './api';
export { notifyDraftCleared, onDraftChanged, onDraftCleared, readAllDrafts, readDraft, writeDraft } from './localDrafts';
export {
  RICH_DRAFT_MAX_LENGTH,
  RICH_DRAFT_MAX_SCOPES,
  clearRichTextPocDispatchingMarker,
  clearRichTextPocDraft,
  getRichTextPocDraft,
  getRichTextPocDraftsSnapshot,
  markRichTextPocDraftDispatching,
  restoreRichTextPocDraftsSnapshot,
  retireRichTextPocDispatchingMarker,
  saveRichTextPocDraft,
  type RichDraftEntry,
} from './richStore';
export { DraftSyncController, READ_RETRY_MAX_MS, READ_RETRY_MIN_MS, WRITE_DEBOUNCE_MS } from './sync';
export { remainderText, settleDraft } from './settle';
export { LOCAL_WRITE_DEBOUNCE_MS, useDrafts, type DraftContentForComposer, type UseDraftsResult } from './useDrafts';
export { buildDraftCatalog, deleteDraftEntry, mergeDraftSummaryPages, type DeleteDraftResult, type DraftCatalogEntry, type DraftEntrySource } from './catalog';
export { DraftQueryKeys, useDraftCatalog, useServerDraftCatalog, type DraftCatalog } from './useDraftCatalog';
export { REASONING_EFFORT_LADDER, hiddenModelFallback, nearestReasoningEffort, restoreModelChoice, shouldAnnounceHiddenModel, type ModelChoice, type ModelChoiceCatalog } from './models';
export {
  MAX_PARALLEL_FOLDER_LISTINGS,
  checkDraftAttachments,
  useDraftAttachmentAvailability,
  type AttachmentAvailability,
  type DraftAttachmentAvailability,
  type RoomFilesPort,
} from './availability';
export { roomFiles } from './roomFiles';
export { RICH_EXPORT_HEALTH_MS, RICH_EXPORT_INTERVAL_MS, RICH_EXPORT_MAX_HTML, createRichDraftExporter, type RichDraftExporter } from './richExport';
