import { t } from '@/lib/i18n';

import { DEFAULT_MODEL, type ModelOption } from './types';

// The words a picker shows for levels and models: built-in copy by copy key, else a label made from the id.

const REASONING_EFFORT_TEXTS: Record<string, string> = {
  adaptive: 'Adaptive',
  low: 'Low',
  medium: 'Medium',
  high: 'High',
  xhigh: 'Extra High',
  max: 'Max',
};

const capitalise = (word: string) => (word ? word[0].toUpperCase() + word.slice(1) : word);

/** A reasoning level's label; a level without copy is shown title-cased. */
export function reasoningEffortCopy(level: string): string {
  if (Object.prototype.hasOwnProperty.call(REASONING_EFFORT_TEXTS, level)) {
    return t(`modelSelection.reasoningEffort.${level}`, REASONING_EFFORT_TEXTS[level]);
  }
  return level
    .split(/[-_\s]+/)
    .filter(Boolean)
    .map((word) => capitalise(word.toLowerCase()))
    .join(' ');
}

export const MODEL_OPTION_LABELS: Record<string, string> = {
  auto: 'Auto',
  gemini_4_carbon: 'Gemini 4 Carbon',
  gemini_4_argon: 'Gemini 4 Argon',
  gemini_4_hydrogen: 'Gemini 4 Hydrogen',
  gemini_3_5_flash_lite: 'Gemini 3.5 Flash Lite',
  gpt_6_astra: 'GPT-6 Astra',
  gpt_6_1_sol: 'GPT-6.1 Sol',
  gpt_6_1_terra: 'GPT-6.1 Terra',
  gpt_6_luna: 'GPT-6 Luna',
  muse_wonder: 'Muse Wonder',
  muse_spark_1_3: 'Muse Spark 1.3',
  grok_4_7: 'Grok 4.7',
  claude_opus_5_5: 'Claude Opus 5.5',
  claude_haiku_5_5: 'Claude Haiku 5.5',
  claude_sonnet_5_5: 'Claude Sonnet 5.5',
};

export const MODEL_OPTION_DESCRIPTIONS: Record<string, string> = {
  auto: 'Picks the best model for each task',
  gemini_4_carbon: 'Deep reasoning for complex, multi-step tasks',
  gemini_4_argon: 'Advanced reasoning for complex tasks',
  gemini_4_hydrogen: 'Balanced speed and quality',
  gemini_3_5_flash_lite: 'Fast, lightweight responses',
  gpt_6_astra: 'Advanced reasoning for complex tasks',
  gpt_6_1_sol: 'Highest-quality OpenAI model',
  gpt_6_1_terra: 'Balanced speed and quality',
  gpt_6_luna: 'Fast, lightweight responses',
  muse_wonder: 'Meta frontier reasoning model for complex tasks',
  muse_spark_1_3: 'Meta reasoning model for complex tasks',
  grok_4_7: 'Frontier xAI reasoning model',
  claude_opus_5_5: 'Highest-quality Anthropic model',
  claude_haiku_5_5: 'Fast, lightweight Anthropic model',
  claude_sonnet_5_5: 'Fast, capable Anthropic model',
};

const hasCopy = (copyKey: string | null | undefined): copyKey is string =>
  !!copyKey && Object.prototype.hasOwnProperty.call(MODEL_OPTION_LABELS, copyKey);

/** The built-in label and description of a copy key, or null when it has none. */
export function modelOptionCopy(copyKey: string | null | undefined): { label: string; description: string } | null {
  if (!hasCopy(copyKey)) return null;
  return {
    label: t(`modelSelection.options.${copyKey}.label`, MODEL_OPTION_LABELS[copyKey]),
    description: t(`modelSelection.options.${copyKey}.description`, MODEL_OPTION_DESCRIPTIONS[copyKey]),
  };
}

/** A label made from a model id: the part after the last "/", words split at "-", "gpt" as "GPT". */
export function humanizeSelection(id: string): string {
  const tail = id.slice(id.lastIndexOf('/') + 1);
  return tail
    .split('-')
    .filter(Boolean)
    .map((word) => (word.toLowerCase() === 'gpt' ? 'GPT' : capitalise(word)))
    .join(' ');
}

/** A provider's name: words split at "-" or "_"; a word ending in "ai" keeps "AI" (openai -> OpenAI). */
export function humanizeProvider(provider: string): string {
  return provider
    .split(/[-_]/)
    .filter(Boolean)
    .map((word) => {
      const lower = word.toLowerCase();
      if (lower.length > 2 && lower.endsWith('ai')) return `${capitalise(lower.slice(0, -2))}AI`;
      if (lower === 'ai') return 'AI';
      return capitalise(word);
    })
    .join(' ');
}

/** An option's name: the catalog's label, else its copy, else one made from its id. */
export function modelOptionName(option: Pick<ModelOption, 'value' | 'label' | 'copyKey' | 'kind'>): string {
  if (option.label) return option.label;
  const copy = modelOptionCopy(option.copyKey ?? (option.kind === 'auto' || option.value === DEFAULT_MODEL ? 'auto' : null));
  return copy?.label ?? humanizeSelection(option.value);
}

/** An option's description from its copy ("" without copy). */
export function modelOptionDescription(option: Pick<ModelOption, 'value' | 'copyKey' | 'kind'>): string {
  const copy = modelOptionCopy(option.copyKey ?? (option.kind === 'auto' || option.value === DEFAULT_MODEL ? 'auto' : null));
  return copy?.description ?? '';
}

/** A name followed by "(Unavailable)", for a model that cannot be chosen. */
export function unavailableLabel(name: string): string {
  return t('modelSelection.unavailableLabel', '{{name}} (Unavailable)', { name });
}
