import { useCallback, useMemo } from 'react';

import {
  DEFAULT_REASONING_EFFORT,
  effortForModel,
  modelRestrictionText,
  resolveRunModel,
  selectionForModel,
  selectionRestrictionText,
  thinkingRestrictionText,
  useModelCatalog,
  useModelOptions,
  type ModelPickerOption,
  type ModelSelection,
} from '@/lib/models';

import { useMessageInputContext } from '../MessageInputContext';

// The composer's model and effort: what the room's catalog offers, the choice kept in the composer (and its
// draft), and the selection a send carries.

export interface ComposerModels {
  options: ModelPickerOption[];
  /** The model shown as chosen. */
  model: string;
  levels: string[];
  effort: string;
  modelRestriction: string | null;
  effortRestriction: string | null;
  chooseModel(model: string): void;
  chooseEffort(effort: string): void;
  /** What a send carries now. */
  runSelection(): ModelSelection;
}

export interface ComposerModelsOptions {
  roomId: string;
  /** The room's default model. */
  roomDefault?: string;
  /** The draft keeps the choice. */
  onModelChosen?(model: string): void;
  onEffortChosen?(effort: string): void;
}

function restrictions(reasons: { modelReason?: string | null; thinkingReason?: string | null } | null | undefined) {
  const modelReason = reasons?.modelReason || null;
  const thinkingReason = reasons?.thinkingReason || null;
  if (modelReason && modelReason === thinkingReason && modelReason !== 'plan_required') {
    const both = selectionRestrictionText(modelReason);
    return { model: both, effort: both };
  }
  return { model: modelReason ? modelRestrictionText(modelReason) : null, effort: thinkingReason ? thinkingRestrictionText(thinkingReason) : null };
}

export function useComposerModels({ roomId, roomDefault, onModelChosen, onEffortChosen }: ComposerModelsOptions): ComposerModels {
  const { selectedModel, setSelectedModel, selectedReasoningEffort, setSelectedReasoningEffort } = useMessageInputContext();
  const catalogQuery = useModelCatalog(roomId || null);
  const catalog = catalogQuery.data ?? null;
  const { pickerOptions, currentModel } = useModelOptions(catalog, selectedModel);
  const current = pickerOptions.find((option) => option.value === currentModel && option.selectable) ?? pickerOptions.find((option) => option.value === currentModel);
  const levels = useMemo(() => (current?.selectable ? current.reasoningLevels : [DEFAULT_REASONING_EFFORT]), [current]);
  const effort = levels.includes(selectedReasoningEffort) ? selectedReasoningEffort : (current?.reasoningDefault ?? DEFAULT_REASONING_EFFORT);
  const texts = restrictions(catalog?.selectionPermissions);

  const chooseModel = useCallback(
    (model: string) => {
      const next = selectionForModel(catalog, model, { mode: currentModel, reasoningEffort: effort });
      setSelectedModel(next.mode);
      setSelectedReasoningEffort(next.reasoningEffort);
      onModelChosen?.(next.mode);
      onEffortChosen?.(next.reasoningEffort);
    },
    [catalog, currentModel, effort, setSelectedModel, setSelectedReasoningEffort, onModelChosen, onEffortChosen],
  );

  const chooseEffort = useCallback(
    (level: string) => {
      const next = effortForModel(catalog, currentModel, level);
      setSelectedReasoningEffort(next);
      onEffortChosen?.(next);
    },
    [catalog, currentModel, setSelectedReasoningEffort, onEffortChosen],
  );

  const runSelection = useCallback((): ModelSelection => {
    // Before the catalog arrives the choice goes as it is: the service checks it.
    if (!catalog) return { mode: selectedModel, reasoningEffort: selectedReasoningEffort };
    const run = resolveRunModel(catalog, selectedModel, roomDefault);
    if (run.model === null) return { mode: selectedModel, reasoningEffort: selectedReasoningEffort };
    const offered = pickerOptions.find((option) => option.value === run.model && option.selectable);
    const wanted = offered?.reasoningLevels.includes(effort) ? effort : (offered?.reasoningDefault ?? DEFAULT_REASONING_EFFORT);
    return { mode: run.model, reasoningEffort: effortForModel(catalog, run.model, wanted) };
  }, [catalog, selectedModel, selectedReasoningEffort, roomDefault, pickerOptions, effort]);

  return {
    options: pickerOptions,
    model: currentModel,
    levels,
    effort,
    modelRestriction: texts.model,
    effortRestriction: texts.effort,
    chooseModel,
    chooseEffort,
    runSelection,
  };
}
