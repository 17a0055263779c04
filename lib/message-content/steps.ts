import { t } from '@/lib/i18n';
import { isAskUserChunk } from './chunks';
import type { ContentChunk, MessageStep, MessageSteps, StepGroup, StepStatus, TextChunk } from './types';
import { applyDesktopActivity } from './desktop';

export type { MessageStep, MessageSteps, StepGroup, StepStatus } from './types';

// An agent answer's progress: step_start / step_end / step_failed markers cut the chunks into steps, and the
// steps into the groups that are drawn as one status row each.

const marker = (chunk: ContentChunk): string | undefined => (chunk.kind === 'text' ? chunk.msgType : undefined);

export function defaultStepSummary(): string {
  return t('chats:content.working', 'Working...');
}

/** Cuts chunks into steps, with the desktop rules applied. */
export function splitMessageSteps(chunks: readonly ContentChunk[] | null | undefined): MessageSteps {
  const preStep: ContentChunk[] = [];
  const steps: MessageStep[] = [];
  let open: MessageStep | null = null;
  // Chunks after a step closed: inter-step when another step follows, post-step otherwise.
  let afterClose: ContentChunk[] = [];

  for (const chunk of chunks ?? []) {
    const kind = marker(chunk);
    if (kind === 'step_start') {
      const last = steps[steps.length - 1];
      if (!open && last) last.interStep.push(...afterClose);
      afterClose = [];
      const text = (chunk as TextChunk).text.trim();
      open = { summary: text || defaultStepSummary(), items: [], isComplete: false, isFailed: false, interStep: [] };
      steps.push(open);
      continue;
    }
    if (kind === 'step_end' || kind === 'step_failed') {
      if (open) {
        open.isComplete = true;
        open.isFailed = kind === 'step_failed';
        open = null;
      }
      continue;
    }
    if (open) open.items.push(chunk);
    else if (steps.length === 0) preStep.push(chunk);
    else afterClose.push(chunk);
  }
  return { preStep, steps: applyDesktopActivity(steps), postStep: afterClose };
}

/** A group ends at a step that has inter-step chunks, and at the last step. */
export function groupSteps(steps: readonly MessageStep[]): StepGroup[] {
  const groups: StepGroup[] = [];
  let current: MessageStep[] = [];
  steps.forEach((step, index) => {
    current.push(step);
    if (step.interStep.length === 0 && index < steps.length - 1) return;
    const items = current.flatMap((s) => s.items);
    groups.push({
      steps: current,
      summary: step.summary,
      count: current.length,
      isComplete: current.every((s) => s.isComplete),
      isFailed: current.some((s) => s.isFailed),
      hasDetails: current.length > 1 || items.some((chunk) => !isAskUserChunk(chunk)),
      questions: items.filter(isAskUserChunk),
      interStep: step.interStep,
    });
    current = [];
  });
  return groups;
}

/** A step's glyph: a step not finished while the message still works is running, else unfinished. */
export function stepStatus(step: Pick<MessageStep, 'isComplete' | 'isFailed'>, working: boolean): StepStatus {
  if (step.isFailed) return 'failed';
  if (step.isComplete) return 'completed';
  return working ? 'running' : 'idle';
}

/** A group is complete when all its steps are; a failure only among finished steps reads as mixed results. */
export function stepGroupStatus(group: StepGroup, working: boolean): StepStatus {
  if (!group.isComplete) return working ? 'running' : 'idle';
  if (!group.isFailed) return 'completed';
  return group.steps[group.steps.length - 1].isFailed ? 'failed' : 'idle';
}

/** "{{count}} actions" for a group of several steps, else nothing. */
export function stepGroupActionsLabel(group: Pick<StepGroup, 'count'>): string | null {
  return group.count > 1 ? t('chats:content.actions', '{{count}} actions', { count: group.count }) : null;
}
