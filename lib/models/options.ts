import { canonicalModelId, hasChoices, isAutoModel, isCreditRestricted, isRemoteCatalog } from './catalog';
import { modelOptionDescription, modelOptionName, humanizeSelection, unavailableLabel } from './copy';
import { isModelCreditAvailable } from './credits';
import { isModelSelectionAllowed, isThinkingSelectionAllowed } from './permissions';
import {
  DEFAULT_MODEL,
  DEFAULT_REASONING_EFFORT,
  RENDERABLE_REASONING_LEVELS,
  type ModelCatalog,
  type ModelOption,
  type ModelPickerOption,
} from './types';

// The catalog turned into choices: every option, the composer's, and the ones a picker offers.

export const AUTO_OPTION: Readonly<ModelOption> = Object.freeze({
  value: DEFAULT_MODEL,
  kind: 'auto',
  provider: null,
  copyKey: 'auto',
  label: null,
  badge: 'recommended',
  selectable: true,
  reasoningDefault: DEFAULT_REASONING_EFFORT,
  reasoningLevels: [...RENDERABLE_REASONING_LEVELS],
});

const isAutoOption = (catalog: ModelCatalog | null | undefined, option: ModelOption) => option.kind === 'auto' || isAutoModel(catalog, option.value);

const unique = <T>(values: readonly T[]) => [...new Set(values)];

/** Auto with the catalog's fields over the built-in ones; "adaptive" stays its first level and default. */
function autoOption(entry: ModelOption | undefined): ModelOption {
  const merged: ModelOption = { ...AUTO_OPTION, ...(entry ?? {}), kind: 'auto' };
  const levels = entry?.reasoningLevels?.length ? entry.reasoningLevels : AUTO_OPTION.reasoningLevels!;
  merged.reasoningLevels = unique([DEFAULT_REASONING_EFFORT, ...levels]);
  merged.reasoningDefault = entry?.reasoningDefault || DEFAULT_REASONING_EFFORT;
  if (entry && entry.selectable === undefined) merged.selectable = true;
  return merged;
}

function uniqueByValue(options: readonly ModelOption[]): ModelOption[] {
  const seen = new Set<string>();
  return options.filter((option) => {
    if (seen.has(option.value)) return false;
    seen.add(option.value);
    return true;
  });
}

/**
 * A list of options with Auto first (its catalog entry merged in, not repeated), unique by value. A remote
 * catalog's list is kept as it is (only made unique); Auto is added only when `addAuto`.
 */
export function buildModelOptions(catalog: ModelCatalog | null | undefined, list: readonly ModelOption[] | null | undefined = catalog?.options, addAuto = true): ModelOption[] {
  const entries = (list ?? []).filter((o) => o && typeof o.value === 'string' && o.value !== '');
  if (isRemoteCatalog(catalog)) return uniqueByValue(entries.map((o) => (isAutoOption(catalog, o) ? autoOption(o) : o)));
  const autoEntry = entries.find((o) => isAutoOption(catalog, o));
  const rest = entries.filter((o) => !isAutoOption(catalog, o));
  return uniqueByValue(autoEntry || addAuto ? [autoOption(autoEntry), ...rest] : rest);
}

/** A composer option's levels reduced to the allowed efforts; adaptive and the allowed ones when that fails. */
function withAllowedLevels(catalog: ModelCatalog | null | undefined, option: ModelOption): ModelOption {
  const levels = option.reasoningLevels ?? [];
  const allowed = levels.filter((level) => isThinkingSelectionAllowed(catalog, level));
  const fallback = option.reasoningDefault ?? (levels.length ? levels[0] : DEFAULT_REASONING_EFFORT);
  if (allowed.length === 0 || !allowed.includes(fallback)) {
    return { ...option, reasoningLevels: unique([DEFAULT_REASONING_EFFORT, ...allowed]), reasoningDefault: DEFAULT_REASONING_EFFORT };
  }
  return { ...option, reasoningLevels: allowed, reasoningDefault: fallback };
}

/**
 * The composer's options: `choices`, else `options` with Auto (unless remote), keeping only models whose
 * selection is allowed, each with the efforts the permissions allow.
 */
export function composerOptions(catalog: ModelCatalog | null | undefined): ModelOption[] {
  if (!catalog) return [autoOption(undefined)];
  const source = hasChoices(catalog) ? buildModelOptions(catalog, catalog.choices, false) : buildModelOptions(catalog, catalog.options, true);
  return source
    .filter((option) => isAutoOption(catalog, option) || (option.selectionAllowed !== false && isModelSelectionAllowed(catalog, option.value)))
    .map((option) => withAllowedLevels(catalog, option));
}

function enabledForWorkspace(catalog: ModelCatalog, option: ModelOption): boolean {
  if (isAutoOption(catalog, option)) return true;
  const enabled = catalog.workspacePreferences?.enabledModels;
  if (!Array.isArray(enabled)) return true;
  return enabled.includes(option.value) || enabled.includes(canonicalModelId(catalog, option.value));
}

/**
 * The options a person may pick: selectable composer options that credits allow (with `choices`, the list
 * already decided) and, outside restricted credit access, Auto or a model the workspace enabled.
 */
export function selectableModelOptions(catalog: ModelCatalog | null | undefined): ModelOption[] {
  if (!catalog) return [autoOption(undefined)];
  const choices = hasChoices(catalog);
  const restricted = isCreditRestricted(catalog);
  return composerOptions(catalog).filter(
    (option) =>
      option.selectable !== false &&
      (choices ? option.creditAllowed !== false : isModelCreditAvailable(catalog, option.value)) &&
      (restricted || enabledForWorkspace(catalog, option)),
  );
}

/** Whether the model is among the options a person may pick. */
export function isModelOffered(catalog: ModelCatalog | null | undefined, model: string | null | undefined): boolean {
  if (!model) return false;
  const id = canonicalModelId(catalog, model);
  return selectableModelOptions(catalog).some((option) => option.value === id || option.value === model);
}

/** No effort limit for this model: it is credit-exempt (Auto when any selectable, credit-allowed model is). */
export function isModelCreditExempt(catalog: ModelCatalog | null | undefined, model: string): boolean {
  const options = composerOptions(catalog);
  if (isAutoModel(catalog, model)) {
    const auto = options.find((o) => isAutoOption(catalog, o));
    if (auto?.creditExempt) return true;
    return options.some((o) => !isAutoOption(catalog, o) && o.selectable !== false && o.creditExempt === true && isModelCreditAvailable(catalog, o.value));
  }
  const id = canonicalModelId(catalog, model);
  return options.some((o) => o.value === id && o.creditExempt === true);
}

/** An option as a picker shows it; one that cannot be chosen carries "(Unavailable)". */
export function toPickerOption(option: ModelOption, selectable = option.selectable !== false): ModelPickerOption {
  const name = modelOptionName(option);
  const levels = option.reasoningLevels?.length ? option.reasoningLevels : [DEFAULT_REASONING_EFFORT];
  return {
    value: option.value,
    kind: option.kind === 'auto' ? 'auto' : 'model',
    provider: option.provider ?? null,
    label: selectable ? name : unavailableLabel(name),
    description: modelOptionDescription(option),
    badge: option.badge ?? null,
    selectable,
    reasoningDefault: option.reasoningDefault || levels[0],
    reasoningLevels: levels,
    creditExempt: option.creditExempt === true,
  };
}

/**
 * What the model picker lists: the selectable options, then the current model when it is no longer offered (not
 * selectable). Without a catalog: Auto, and a stored model other than Auto by its humanized name, not selectable.
 */
export function pickerModelOptions(catalog: ModelCatalog | null | undefined, currentModel?: string | null): ModelPickerOption[] {
  if (!catalog) {
    const list = [toPickerOption(autoOption(undefined))];
    if (currentModel && !isAutoModel(null, currentModel)) {
      list.push(toPickerOption({ value: currentModel, kind: 'model', label: humanizeSelection(currentModel) }, false));
    }
    return list;
  }
  const list = selectableModelOptions(catalog).map((option) => toPickerOption(option, true));
  if (currentModel) {
    const id = canonicalModelId(catalog, currentModel);
    if (!list.some((option) => option.value === id)) {
      const known = buildModelOptions(catalog, [...(catalog.choices ?? []), ...(catalog.options ?? [])], false).find((o) => o.value === id);
      list.push(toPickerOption(known ?? { value: id, kind: isAutoModel(catalog, id) ? 'auto' : 'model' }, false));
    }
  }
  return list;
}
