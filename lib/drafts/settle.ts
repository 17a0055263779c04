import {
  getDraftContentSignature,
  getDraftSemanticSignature,
  getDraftSettingsSignature,
  hasVisibleContent,
  normalizeDraftRecord,
  type DraftAttachment,
  type DraftRecord,
} from './records';

// What is left of a draft after a send was admitted, and what the record says about its sync afterwards.

/** The draft as it was when the send was prepared. */
export interface CapturedDraft {
  storeKey: string | undefined;
  scope: string;
  visit: number;
  composerGeneration: number;
  message: string;
  attachments: Record<string, DraftAttachment>;
  revision: number;
  semanticSignature: string;
  draftSynced: boolean;
  model?: string | null;
  reasoningEffort?: string | null;
}

export interface SentDraftContent {
  /** The trimmed text that went out. */
  message: string;
  filePaths: string[];
}

/** The composer of the scope as it is now, when one is open. */
export interface OpenComposerState {
  visit: number;
  generation: number;
  editing: boolean;
  message: string;
  /** Uploaded and still uploading attachments, by path. */
  attachments: Record<string, DraftAttachment>;
}

export interface SettleInput {
  captured: CapturedDraft;
  sent: SentDraftContent;
  storeKey: string | undefined;
  stored: DraftRecord | null;
  composer: OpenComposerState | null;
  /** The service's content was taken over while the send ran. */
  adoptedContentSignature: string | null;
}

export type SettleOutcome =
  | { kind: 'preserve' }
  | { kind: 'settled'; record: DraftRecord; disposition: 'reset' | 'preserve'; fence: boolean };

const norm = (path: string) => path.replace(/^\/+/, '');

function sentSignature(captured: CapturedDraft, sent: SentDraftContent): string {
  const sentPaths = new Set(sent.filePaths.map(norm));
  const attachments: Record<string, DraftAttachment> = {};
  for (const [path, a] of Object.entries(captured.attachments)) if (sentPaths.has(norm(path))) attachments[path] = a;
  return getDraftContentSignature({ message: captured.message, attachments });
}

/** The text typed after what was sent: empty when nothing was, the whole text when it does not start with it. */
export function remainderText(text: string, sent: string): string {
  if (text.trim() === sent.trim()) return '';
  if (sent !== '' && text.trimStart().startsWith(sent)) return text.trimStart().slice(sent.length).trimStart();
  return text;
}

export function settleDraft({ captured, sent, storeKey, stored, composer, adoptedContentSignature }: SettleInput): SettleOutcome {
  const storedRecord = stored ?? normalizeDraftRecord({});
  const sentContent = getDraftContentSignature({ message: captured.message, attachments: captured.attachments });
  const storedContent = getDraftContentSignature(storedRecord);
  const storedDiffers = storedContent !== sentContent && storedContent !== sentSignature(captured, sent);
  const sentPaths = new Set(sent.filePaths.map(norm));

  if (storeKey !== captured.storeKey) return { kind: 'preserve' };
  if (composer && composer.generation !== captured.composerGeneration && storedDiffers) return { kind: 'preserve' };
  if (composer && composer.visit !== captured.visit && captured.draftSynced && storedDiffers) return { kind: 'preserve' };
  if (!composer) {
    const textContinues = sent.message !== '' && storedRecord.message.trimStart().startsWith(sent.message);
    const attachmentStays = Object.keys(storedRecord.attachments).some((p) => sentPaths.has(norm(p)));
    if (!textContinues && !attachmentStays) return { kind: 'preserve' };
  }

  const composerBase = composer && !composer.editing ? composer : null;
  const baseContent = composerBase ? getDraftContentSignature(composerBase) : storedContent;
  const composerUnchanged = composerBase ? baseContent === sentContent : true;
  const editedElsewhere =
    storedDiffers && (storedContent === adoptedContentSignature || (storedContent !== sentContent && composerUnchanged && composerBase !== null));

  let message: string;
  let attachments: Record<string, DraftAttachment>;
  if (editedElsewhere) {
    message = storedRecord.message;
    attachments = storedRecord.attachments;
  } else {
    const base = composerBase ?? storedRecord;
    message = remainderText(base.message, sent.message);
    attachments = {};
    for (const [path, a] of Object.entries(base.attachments)) if (!sentPaths.has(norm(path))) attachments[path] = a;
  }

  const remains = hasVisibleContent({ message, attachments });
  const settingsDiffer =
    getDraftSettingsSignature(storedRecord) !== getDraftSettingsSignature({ model: captured.model, reasoningEffort: captured.reasoningEffort });
  const storedRevision = storedRecord.serverRevision ?? 0;
  const record: DraftRecord = normalizeDraftRecord({ ...storedRecord, message, attachments });
  if (remains) record.updatedAt = storedRecord.updatedAt ?? new Date().toISOString();
  else delete record.updatedAt;
  if (captured.draftSynced) {
    record.serverRevision = Math.max(storedRevision, captured.revision);
    record.supersedesRevision = captured.revision;
    record.syncState = remains || settingsDiffer ? 'pending' : 'synced';
  } else if (remains) {
    record.supersedesRevision = storedRevision;
    record.syncState = 'pending';
  } else {
    record.serverRevision = captured.revision;
    delete record.supersedesRevision;
    record.syncState = settingsDiffer ? 'pending' : 'synced';
  }
  const disposition = composer && !remains ? 'reset' : 'preserve';
  return { kind: 'settled', record, disposition, fence: !captured.draftSynced };
}

export { getDraftSemanticSignature };
