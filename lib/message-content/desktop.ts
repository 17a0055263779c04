import { t } from '@/lib/i18n';
import type { ContentChunk, MessageStep } from './types';

// Desktop control reports every observation and click as a step; shown raw they bury the answer, so a run of
// them reads as one "Using the computer" row.

const DESKTOP_SUMMARIES = ['computer_observe', 'computer_act', 'Using the computer'] as const;

export function isDesktopActivitySummary(summary: string | null | undefined): boolean {
  return typeof summary === 'string' && (DESKTOP_SUMMARIES as readonly string[]).includes(summary.trim());
}

/** The row title of a desktop step ("Using the computer", or the interrupted form), or null for any other step. */
export function desktopActivityTitle(summary: string | null | undefined, isFailed = false): string | null {
  if (!isDesktopActivitySummary(summary)) return null;
  return isFailed
    ? t('chats:content.desktop.interrupted', 'Computer action interrupted')
    : t('chats:content.desktop.using', 'Using the computer');
}

/** A step update that only echoes the desktop tool call ("computer_act" alone or followed by ":"). */
export function isDesktopReceipt(text: string | null | undefined): boolean {
  if (typeof text !== 'string') return false;
  const line = text.trim();
  return DESKTOP_SUMMARIES.some((name) => line === name || line.startsWith(`${name}:`));
}

// Joined step updates carry one update per line, so receipts are dropped line by line.
function withoutReceipts(items: ContentChunk[]): ContentChunk[] {
  const kept: ContentChunk[] = [];
  for (const chunk of items) {
    if (chunk.kind !== 'text' || chunk.msgType !== 'step_update') {
      kept.push(chunk);
      continue;
    }
    const lines = chunk.text.split('\n').filter((line) => !isDesktopReceipt(line));
    if (lines.some((line) => line.trim() !== '')) kept.push({ ...chunk, text: lines.join('\n').trimEnd() });
  }
  return kept;
}

const isQuietSuccess = (step: MessageStep) => step.isDesktop === true && step.isComplete && !step.isFailed && step.items.length === 0;

/**
 * Desktop steps lose their receipts and take the desktop title; consecutive successful desktop steps left with
 * nothing to show become one (the last of the run, which keeps any text that followed it).
 */
export function applyDesktopActivity(steps: MessageStep[]): MessageStep[] {
  if (!steps.some((step) => step.isDesktop || isDesktopActivitySummary(step.summary))) return steps;
  const cleaned = steps.map((step): MessageStep => {
    if (!step.isDesktop && !isDesktopActivitySummary(step.summary)) return step;
    return {
      ...step,
      isDesktop: true,
      summary: desktopActivityTitle('Using the computer', step.isFailed) as string,
      items: withoutReceipts(step.items),
    };
  });
  const result: MessageStep[] = [];
  for (const step of cleaned) {
    const previous = result[result.length - 1];
    if (previous && isQuietSuccess(previous) && previous.interStep.length === 0 && isQuietSuccess(step)) {
      result[result.length - 1] = step;
      continue;
    }
    result.push(step);
  }
  return result;
}
