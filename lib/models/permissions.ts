import { t } from '@/lib/i18n';

import { canonicalModelId, isAutoModel } from './catalog';
import { DEFAULT_REASONING_EFFORT, type ModelCatalog } from './types';

// What the workspace's permissions let a person choose, and the texts that say why not.

/** Auto always; without permissions everything; else any model when the whole catalog is allowed, or a listed one. */
export function isModelSelectionAllowed(catalog: ModelCatalog | null | undefined, model: string): boolean {
  if (isAutoModel(catalog, model)) return true;
  const allowed = catalog?.selectionPermissions?.allowedModels;
  if (!catalog?.selectionPermissions || !allowed) return true;
  if (allowed.anyCatalog) return true;
  const ids = allowed.ids ?? [];
  return ids.includes(canonicalModelId(catalog, model)) || ids.includes(model);
}

/** Adaptive always; without permissions every effort; else a listed one. */
export function isThinkingSelectionAllowed(catalog: ModelCatalog | null | undefined, effort: string): boolean {
  if (effort === DEFAULT_REASONING_EFFORT) return true;
  const efforts = catalog?.selectionPermissions?.allowedEfforts;
  if (!catalog?.selectionPermissions || !Array.isArray(efforts)) return true;
  return efforts.includes(effort);
}

/** The effort when permissions allow it, else adaptive. */
export function allowedEffortOrAdaptive(catalog: ModelCatalog | null | undefined, effort: string): string {
  return isThinkingSelectionAllowed(catalog, effort) ? effort : DEFAULT_REASONING_EFFORT;
}

/** Whether the person may manage the workspace's models. */
export function canManageModels(catalog: ModelCatalog | null | undefined): boolean {
  return catalog?.workspace?.canManageModels === true && catalog.selectionPermissions?.canManageModels !== false;
}

/** Whether the models settings may be opened (also to see that a payment plan is needed). */
export function canOpenModelSettings(catalog: ModelCatalog | null | undefined): boolean {
  return canManageModels(catalog) || catalog?.selectionPermissions?.manageReason === 'plan_required';
}

const MODEL_TEXTS: Record<string, string> = {
  plan_required: 'Pick a payment plan to choose models. Auto remains available.',
  admin_disabled: 'Model selection is unavailable for this workspace. Auto remains available.',
  temporarily_unavailable: 'Model selection permissions are temporarily unavailable. Try again. Auto remains available.',
  other: 'This model selection is unavailable. Auto remains available.',
};

const THINKING_TEXTS: Record<string, string> = {
  plan_required: 'Choosing thinking effort requires a payment plan. Adaptive remains available.',
  admin_disabled: 'Thinking effort selection is unavailable for this workspace. Adaptive remains available.',
  temporarily_unavailable: 'Thinking effort permissions are temporarily unavailable. Try again. Adaptive remains available.',
  other: 'This thinking effort selection is unavailable. Adaptive remains available.',
};

const BOTH_TEXTS: Record<string, string> = {
  admin_disabled: 'Selection is unavailable for this workspace. Unavailable choices use Auto or Adaptive.',
  temporarily_unavailable: 'Selection permissions are temporarily unavailable. Try again. Auto and Adaptive remain available.',
  admin_required: 'Only workspace owners and admins can manage models.',
  other: 'This selection is unavailable. Unavailable choices use Auto or Adaptive.',
};

const codeIn = (texts: Record<string, string>, reason: string) => (Object.prototype.hasOwnProperty.call(texts, reason) && reason !== 'other' ? reason : 'other');

/** Why a model cannot be chosen. */
export function modelRestrictionText(reason: string): string {
  const code = codeIn(MODEL_TEXTS, reason);
  return t(`modelSelection.restriction.models.${code}`, MODEL_TEXTS[code]);
}

/** Why a thinking effort cannot be chosen. */
export function thinkingRestrictionText(reason: string): string {
  const code = codeIn(THINKING_TEXTS, reason);
  return t(`modelSelection.restriction.thinking.${code}`, THINKING_TEXTS[code]);
}

/** Why neither models nor efforts can be chosen, in one text. */
export function selectionRestrictionText(reason: string): string {
  const code = codeIn(BOTH_TEXTS, reason);
  return t(`modelSelection.restriction.both.${code}`, BOTH_TEXTS[code]);
}

/**
 * The restriction texts a picker shows for the catalog's permissions: one text when models and thinking share a
 * reason, else one for each that has a reason.
 */
export function selectionRestrictionTexts(catalog: ModelCatalog | null | undefined): string[] {
  const permissions = catalog?.selectionPermissions;
  const modelReason = permissions?.modelReason || null;
  const thinkingReason = permissions?.thinkingReason || null;
  if (modelReason && modelReason === thinkingReason && modelReason !== 'plan_required') return [selectionRestrictionText(modelReason)];
  const texts: string[] = [];
  if (modelReason) texts.push(modelRestrictionText(modelReason));
  if (thinkingReason) texts.push(thinkingRestrictionText(thinkingReason));
  return texts;
}
