import { canonicalModelId, hasChoices, isAutoModel, isCreditRestricted } from './catalog';
import { DEFAULT_REASONING_EFFORT, REASONING_LEVEL_LADDER, type ModelCatalog } from './types';

// What the account's credits allow: which models, and how much thinking.

/**
 * Whether credits allow the model: everything without credit access; Auto when Auto is available; another model
 * when it is listed as available (with `choices`, the option's own `creditAllowed` decides).
 */
export function isModelCreditAvailable(catalog: ModelCatalog | null | undefined, model: string): boolean {
  const credit = catalog?.creditAccess;
  if (!credit) return true;
  if (isAutoModel(catalog, model)) return credit.autoAvailable !== false;
  const id = canonicalModelId(catalog, model);
  if (hasChoices(catalog)) {
    const option = catalog!.choices!.find((o) => o.value === id || o.value === model);
    return !!option && option.creditAllowed !== false;
  }
  if (!Array.isArray(credit.availableModels)) return credit.access !== 'restricted';
  return credit.availableModels.includes(id) || credit.availableModels.includes(model);
}

/** Credits leave only Auto: access is restricted, Auto is available and no model is. */
export function isAutoOnlyCreditAccess(catalog: ModelCatalog | null | undefined): boolean {
  const credit = catalog?.creditAccess;
  if (!credit || !isCreditRestricted(catalog) || credit.autoAvailable === false) return false;
  if (hasChoices(catalog)) return !catalog!.choices!.some((o) => o.kind === 'model' && o.creditAllowed !== false);
  return !(credit.availableModels ?? []).length;
}

/** The highest effort credits allow, or null when they set none (or the model is exempt). */
export function creditEffortLimit(catalog: ModelCatalog | null | undefined, exempt = false): string | null {
  const max = catalog?.creditAccess?.maxReasoningEffort;
  if (exempt || !isCreditRestricted(catalog) || !max) return null;
  return max;
}

/**
 * The effort as credits allow it: kept when access is not restricted, no maximum is set, it is adaptive or it is
 * not above the maximum on the ladder; otherwise the maximum.
 */
export function limitEffortByCredits(catalog: ModelCatalog | null | undefined, effort: string, exempt = false): string {
  const max = creditEffortLimit(catalog, exempt);
  if (!max || effort === DEFAULT_REASONING_EFFORT) return effort;
  const ladder = REASONING_LEVEL_LADDER as readonly string[];
  const at = ladder.indexOf(effort);
  const limit = ladder.indexOf(max);
  if (at < 0 || limit < 0 || at <= limit) return effort;
  return max;
}

/** Credits are enforced: the catalog is watched more closely until the credit period ends. */
export const areCreditsEnforced = (catalog: ModelCatalog | null | undefined): boolean => catalog?.creditAccess?.enforced === true;
