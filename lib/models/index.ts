export {
  AUTO_MODEL_IDS,
  DEFAULT_MODEL,
  DEFAULT_REASONING_EFFORT,
  DEFAULT_REASONING_LEVELS,
  EModel,
  REASONING_LEVEL_LADDER,
  REMOTE_CATALOG_VERSION,
  RENDERABLE_REASONING_LEVELS,
  type ModelCatalog,
  type ModelCreditAccess,
  type ModelOption,
  type ModelOptionKind,
  type ModelPickerOption,
  type ModelSelection,
  type ModelSelectionPermissions,
  type ModelWorkspacePreferences,
  type ReasoningLevel,
} from './types';
export { canonicalModelId, hasChoices, isAutoModel, isAutoModelId, isCreditRestricted, isRemoteCatalog } from './catalog';
export {
  MODEL_OPTION_DESCRIPTIONS,
  MODEL_OPTION_LABELS,
  humanizeProvider,
  humanizeSelection,
  modelOptionCopy,
  modelOptionDescription,
  modelOptionName,
  reasoningEffortCopy,
  unavailableLabel,
} from './copy';
export {
  allowedEffortOrAdaptive,
  canManageModels,
  canOpenModelSettings,
  isModelSelectionAllowed,
  isThinkingSelectionAllowed,
  modelRestrictionText,
  selectionRestrictionText,
  selectionRestrictionTexts,
  thinkingRestrictionText,
} from './permissions';
export { areCreditsEnforced, creditEffortLimit, isAutoOnlyCreditAccess, isModelCreditAvailable, limitEffortByCredits } from './credits';
export {
  AUTO_OPTION,
  buildModelOptions,
  composerOptions,
  isModelCreditExempt,
  isModelOffered,
  pickerModelOptions,
  selectableModelOptions,
  toPickerOption,
} from './options';
export {
  effortForModel,
  explicitModelSelectionUpdate,
  isTeamModelDefault,
  modelOrDefault,
  resolveRunModel,
  selectionForModel,
  settingsModelOrDefault,
  workspaceDefaultModel,
  type RunModel,
} from './resolve';
export { getModelCatalog, modelCatalogScope, type ModelCatalogScope, type ModelCatalogScopeKind } from './api';
export { ModelQueryKeys } from './keys';
export {
  MODEL_CATALOG_CREDIT_POLL_MAX_MS,
  MODEL_CATALOG_PENDING_POLL_MS,
  MODEL_CATALOG_PENDING_WINDOW_MS,
  MODEL_CATALOG_POLL_MS,
  MODEL_CATALOG_STALE_MS,
  MODEL_CATALOG_WATCHED_STALE_MS,
  isCatalogPending,
  modelCatalogPollInterval,
  modelCatalogStaleTime,
} from './polling';
export { useModelCatalog, useModelOptions, type ModelOptions, type UseModelCatalogOptions } from './queries';
