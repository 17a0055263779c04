import { t } from '@/lib/i18n';

// The compose view's creation shortcuts and starter hints.

export type ComposeCreationType = 'thread' | 'slides' | 'document' | 'artifact' | 'image' | 'video' | 'scheduled_task';

const CREATION_TYPES: readonly ComposeCreationType[] = ['thread', 'slides', 'document', 'artifact', 'image', 'video', 'scheduled_task'];

export function creationTypeOf(value: unknown): ComposeCreationType | null {
  return (CREATION_TYPES as readonly unknown[]).includes(value) ? (value as ComposeCreationType) : null;
}

export function composePlaceholder(type: ComposeCreationType | null): string {
  switch (type) {
    case 'slides':
      return t('compose.placeholder.slides', 'Describe your slide deck');
    case 'document':
      return t('compose.placeholder.document', 'Describe your document');
    case 'artifact':
      return t('compose.placeholder.artifact', 'Describe what you want to create');
    case 'image':
      return t('compose.placeholder.image', 'Describe your image');
    case 'video':
      return t('compose.placeholder.video', 'Describe your video');
    case 'scheduled_task':
      return t('compose.placeholder.scheduledTask', 'Describe what to do and when');
    default:
      return t('compose.placeholder.default', 'Ask anything');
  }
}

/** What a send asks the agent to produce; a plain thread asks for nothing in particular. */
export function outputRequestedFor(type: ComposeCreationType | null): string | undefined {
  return type && type !== 'thread' ? type : undefined;
}

export const starterHints = () => [
  { key: 'analyze', label: t('compose.hint.analyze', 'Analyze documents'), prompt: t('compose.hint.analyzePrompt', 'Analyze these documents') },
  { key: 'image', label: t('compose.hint.image', 'Create image'), prompt: t('compose.hint.imagePrompt', 'Generate an image of life on mars') },
  { key: 'web', label: t('compose.hint.web', 'Search the web'), prompt: t('compose.hint.webPrompt', 'Search the web for the latest news') },
  { key: 'plan', label: t('compose.hint.plan', 'Create work plan'), prompt: t('compose.hint.planPrompt', 'List all important mails and meetings for today') },
];
