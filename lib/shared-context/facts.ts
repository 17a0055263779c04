import { isConnectivityRefusal, isFetchError, serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';

import type { FactsEdit } from './api';
import { MAX_EDITED_FACTS, type ContextFact, type FactDraft } from './types';

// Pure rules of context edits: what a facts edit sends, when it sends nothing, and the texts of a failed save.

export const toFactDrafts = (facts: readonly ContextFact[]): FactDraft[] => facts.map(({ id, text, subject }) => ({ id, text, subject }));

/** Kept facts by id and text, new ones with their subject when given; trimmed, empty ones dropped. */
export function factsEditBody(drafts: readonly FactDraft[]): FactsEdit['facts'] {
  const out: FactsEdit['facts'] = [];
  for (const draft of drafts) {
    const text = draft.text.trim();
    if (!text) continue;
    if (draft.id) out.push({ id: draft.id, text });
    else {
      const subject = draft.subject?.trim();
      out.push(subject ? { text, subject } : { text });
    }
  }
  return out;
}

/** Whether saving these drafts would change nothing against the facts the edit started from. */
export function factsUnchanged(base: readonly ContextFact[], drafts: readonly FactDraft[]): boolean {
  const sent = factsEditBody(drafts);
  if (sent.length !== base.length) return false;
  return sent.every((fact, i) => 'id' in fact && fact.id === base[i].id && fact.text === base[i].text.trim());
}

export const instructionsUnchanged = (base: string, draft: string) => base.trim() === draft.trim();

export const canAddFact = (drafts: readonly FactDraft[]) => drafts.length < MAX_EDITED_FACTS;

/** A new empty fact at the end, or the same list when it already holds the most an edit may. */
export function withNewFact(drafts: readonly FactDraft[], text = '', subject?: string | null): FactDraft[] {
  if (!canAddFact(drafts)) return drafts as FactDraft[];
  return [...drafts, subject ? { text, subject } : { text }];
}

export const isRevisionConflict = (error: unknown) => isFetchError(error) && error.statusCode === 409;

/** The text of a failed context save (also used for seal and link changes). */
export function contextSaveErrorText(error: unknown): string {
  if (isConnectivityRefusal(error)) return (error as Error).message;
  if (isFetchError(error) && error.statusCode === 403) return t('settings:context.errors.forbidden', 'You don’t have permission to change this.');
  return serverRejectionReason(error) ?? t('settings:context.errors.saveFailed', 'Couldn’t save. Try again.');
}

export const reloadedNoticeText = () =>
  t(
    'settings:context.conflict.reloaded',
    'Your edit wasn’t saved because this changed since you opened it. The latest version is shown. Restore your edit to save it over the latest version.',
  );

export const unloadedNoticeText = () =>
  t(
    'settings:context.conflict.unloaded',
    'Your edit wasn’t saved because this changed since you opened it, and the latest version couldn’t be loaded. Try saving again.',
  );

export const tooManyFactsText = () => t('settings:context.errors.tooManyFacts', 'You can edit at most {{max}} facts at once.', { max: MAX_EDITED_FACTS });
