import { canonicalModelId, hasChoices, isAutoModel, isAutoModelId, isCreditRestricted, isRemoteCatalog } from './catalog';
import { isModelCreditAvailable, limitEffortByCredits } from './credits';
import { composerOptions, isModelCreditExempt, isModelOffered } from './options';
import { allowedEffortOrAdaptive, isModelSelectionAllowed } from './permissions';
import { DEFAULT_MODEL, DEFAULT_REASONING_EFFORT, type ModelCatalog, type ModelOption, type ModelSelection } from './types';

// Stored choices resolved against a catalog: what a room, a draft or the settings name becomes.

const fallbackModel = (catalog: ModelCatalog) => catalog.creditAccess?.fallbackModel || DEFAULT_MODEL;
const creditAllows = (catalog: ModelCatalog, id: string) => isModelCreditAvailable(catalog, id);

/** The workspace's default model, as the catalog allows it. */
export function workspaceDefaultModel(catalog: ModelCatalog | null | undefined): string {
  if (!catalog) return DEFAULT_MODEL;
  const preferred = catalog.workspacePreferences?.defaultModel || catalog.default || DEFAULT_MODEL;
  const id = isAutoModel(catalog, preferred) ? DEFAULT_MODEL : canonicalModelId(catalog, preferred);
  if (id === DEFAULT_MODEL) return isCreditRestricted(catalog) && !creditAllows(catalog, id) ? fallbackModel(catalog) : id;
  if (!isModelSelectionAllowed(catalog, id)) return DEFAULT_MODEL;
  if (hasChoices(catalog) || !isCreditRestricted(catalog)) return isModelOffered(catalog, id) ? id : DEFAULT_MODEL;
  return creditAllows(catalog, id) ? id : fallbackModel(catalog);
}

/** A stored model (a room's, a draft's, a task's) as the catalog lets it run. */
export function modelOrDefault(catalog: ModelCatalog | null | undefined, stored: string | null | undefined): string {
  const id = typeof stored === 'string' ? stored : '';
  if (!catalog) return !id || isAutoModelId(id) ? DEFAULT_MODEL : id;
  if (isRemoteCatalog(catalog)) return id ? canonicalModelId(catalog, id) : catalog.default || '';
  if (id && !isModelSelectionAllowed(catalog, id)) return DEFAULT_MODEL;
  if (hasChoices(catalog)) {
    if (isAutoModel(catalog, id)) return DEFAULT_MODEL;
    return id && isModelOffered(catalog, id) ? canonicalModelId(catalog, id) : workspaceDefaultModel(catalog);
  }
  if (isCreditRestricted(catalog)) {
    const wanted = !id ? workspaceDefaultModel(catalog) : isAutoModel(catalog, id) ? DEFAULT_MODEL : canonicalModelId(catalog, id);
    return creditAllows(catalog, wanted) ? wanted : fallbackModel(catalog);
  }
  if (isAutoModel(catalog, id)) return DEFAULT_MODEL;
  if (!id) return workspaceDefaultModel(catalog);
  if (Array.isArray(catalog.options)) return isModelOffered(catalog, id) ? canonicalModelId(catalog, id) : workspaceDefaultModel(catalog);
  return canonicalModelId(catalog, id);
}

/**
 * A value of the settings (a room's default agent, a task's model): Auto for the agent ids or anything that is not
 * an id; the id itself without a list; else its canonical id when listed, otherwise Auto.
 */
export function settingsModelOrDefault(
  value: unknown,
  options?: readonly Pick<ModelOption, 'value'>[] | null,
  catalog?: ModelCatalog | null,
): string {
  if (typeof value !== 'string' || value === '' || isAutoModelId(value)) return DEFAULT_MODEL;
  if (!options) return value;
  const id = canonicalModelId(catalog, value);
  return options.some((option) => option.value === id) ? id : DEFAULT_MODEL;
}

/**
 * The selection after picking a model: its canonical id, and the current effort when the model is the current one
 * and offers it, else the model's default effort; then limited by credits and by the permissions.
 */
export function selectionForModel(catalog: ModelCatalog | null | undefined, model: string, current?: Partial<ModelSelection> | null): ModelSelection {
  const mode = canonicalModelId(catalog, model);
  const option = composerOptions(catalog).find((o) => o.value === mode);
  const levels = option?.reasoningLevels ?? [];
  const currentMode = current?.mode ? modelOrDefault(catalog, current.mode) : null;
  let effort: string;
  if (currentMode === mode && current?.reasoningEffort && levels.includes(current.reasoningEffort)) effort = current.reasoningEffort;
  else if (levels.length) effort = option?.reasoningDefault || levels[0];
  else effort = DEFAULT_REASONING_EFFORT;
  effort = limitEffortByCredits(catalog, effort, isModelCreditExempt(catalog, mode));
  return { mode, reasoningEffort: allowedEffortOrAdaptive(catalog, effort) };
}

/** An effort as credits and permissions let it run with the model. */
export function effortForModel(catalog: ModelCatalog | null | undefined, model: string, effort: string): string {
  return allowedEffortOrAdaptive(catalog, limitEffortByCredits(catalog, effort, isModelCreditExempt(catalog, model)));
}

export interface RunModel {
  /** The model to send; null while waiting for the room. */
  model: string | null;
  waitForRoom: boolean;
}

/**
 * The model a run uses: the chosen mode when offered, else the room's default when offered, else Auto. While the
 * room is not known yet and the chosen mode is not offered, it waits for the room.
 */
export function resolveRunModel(
  catalog: ModelCatalog | null | undefined,
  chosenMode: string | null | undefined,
  roomDefault: string | null | undefined,
  roomKnown = true,
): RunModel {
  const offered = (id: string | null | undefined) => !!id && (isAutoModel(catalog, id) || isModelOffered(catalog, id));
  if (offered(chosenMode)) return { model: isAutoModel(catalog, chosenMode) ? DEFAULT_MODEL : canonicalModelId(catalog, chosenMode!), waitForRoom: false };
  if (!roomKnown) return { model: null, waitForRoom: true };
  if (offered(roomDefault)) return { model: isAutoModel(catalog, roomDefault) ? DEFAULT_MODEL : canonicalModelId(catalog, roomDefault!), waitForRoom: false };
  return { model: DEFAULT_MODEL, waitForRoom: false };
}

/**
 * Whether the room's "follow the default" means the team's default (a team workspace) rather than the account's.
 * A personal workspace follows the account.
 */
export function isTeamModelDefault(catalog: ModelCatalog | null | undefined, workspace?: { type?: string | null } | null): boolean {
  if (workspace?.type === 'personal') return false;
  return !!workspace || !!catalog?.workspace?.id;
}

/**
 * The room default's part of a settings save: undefined when nothing changes, null to follow the default again
 * ("" chosen), else the chosen model. An untouched picker changes nothing.
 */
export function explicitModelSelectionUpdate(stored: string | null | undefined, chosenKey: string, touched: boolean): string | null | undefined {
  if (!touched) return undefined;
  const before = typeof stored === 'string' ? stored : '';
  if (chosenKey === '') return before === '' ? undefined : null;
  if (chosenKey === before) return undefined;
  return chosenKey;
}
