// The composer's model choice restored from a draft: the scope's, else (for a thread) the room's, else the
// default; an effort the model does not offer becomes the nearest level, the lower one on a tie.

import { REASONING_LEVEL_LADDER, canonicalModelId, isAutoModel, modelOrDefault, type ModelCatalog } from '@/lib/models';

export const REASONING_EFFORT_LADDER = REASONING_LEVEL_LADDER;

export interface ModelChoiceCatalog {
  /** Model ids offered (and not hidden) in the workspace. */
  visibleModels: readonly string[];
  /** The reasoning efforts each model offers. */
  effortsOf(model: string): readonly string[];
}

export interface ModelChoice {
  model: string;
  reasoningEffort: string | null;
  /** The draft's model is hidden in this workspace: the default was used instead. */
  fellBackFromHidden: string | null;
}

export function nearestReasoningEffort(effort: string | null | undefined, offered: readonly string[]): string | null {
  if (!effort) return offered[0] ?? null;
  if (offered.includes(effort)) return effort;
  const at = REASONING_EFFORT_LADDER.indexOf(effort as (typeof REASONING_EFFORT_LADDER)[number]);
  const ladder = offered.map((e) => [e, REASONING_EFFORT_LADDER.indexOf(e as (typeof REASONING_EFFORT_LADDER)[number])] as const).filter(([, i]) => i >= 0);
  if (at < 0 || ladder.length === 0) return offered[0] ?? null;
  let best = ladder[0];
  for (const candidate of ladder) {
    const d = Math.abs(candidate[1] - at);
    const bestD = Math.abs(best[1] - at);
    if (d < bestD || (d === bestD && candidate[1] < best[1])) best = candidate;
  }
  return best[0];
}

export function restoreModelChoice(
  scope: { model?: string | null; reasoningEffort?: string | null } | null,
  room: { model?: string | null; reasoningEffort?: string | null } | null,
  defaultModel: string,
  catalog: ModelChoiceCatalog,
): ModelChoice {
  const source = scope?.model ? scope : room?.model ? room : null;
  const wanted = source?.model ?? defaultModel;
  const hidden = wanted !== defaultModel && !catalog.visibleModels.includes(wanted);
  const model = hidden ? defaultModel : wanted;
  const effort = hidden ? null : (source?.reasoningEffort ?? null);
  return { model, reasoningEffort: nearestReasoningEffort(effort, catalog.effortsOf(model)), fellBackFromHidden: hidden ? wanted : null };
}

const toastedHidden = new Set<string>();

/** Whether the hidden-model notice is still to be shown for this account and workspace (once each). */
export function shouldAnnounceHiddenModel(accountId: string, workspaceId: string): boolean {
  const key = `${accountId}|${workspaceId}`;
  if (toastedHidden.has(key)) return false;
  toastedHidden.add(key);
  return true;
}

/**
 * The draft's model is one the workspace has hidden (its owners enabled a list without it); Auto is never hidden.
 * Gives the model the composer falls back to, else null.
 */
export function hiddenModelFallback(catalog: ModelCatalog | null | undefined, model: string | null | undefined): string | null {
  const enabled = catalog?.workspacePreferences?.enabledModels;
  if (!catalog || !model || !Array.isArray(enabled) || isAutoModel(catalog, model)) return null;
  if ((catalog.options ?? []).some((o) => o.kind === 'auto' && o.value === canonicalModelId(catalog, model))) return null;
  if (enabled.includes(model) || enabled.includes(canonicalModelId(catalog, model))) return null;
  return modelOrDefault(catalog, model);
}
