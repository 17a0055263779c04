import { i18n, t } from '@/lib/i18n';

import { MAX_LENGTH, RICH_TEXT_MAX_LENGTH } from './constants';
import { notifyComposer } from './notify';

// Length rules of both input modes. Counts are UTF-16 units, so some emoji and symbols count twice.

/** One leaf of the rich editor's document, as far as its length goes. */
export type RichLeaf = { kind: 'text'; text: string } | { kind: 'emoji'; shortcode: string } | { kind: 'other' };
/** A text block (paragraph, heading, list item …) with its leaves. */
export interface RichBlock {
  leaves: readonly RichLeaf[];
}

/** A text character counts one, a custom emoji the length of its shortcode, any other leaf one, and every text
 * block after the first one more. */
export function countRichPlainLength(blocks: readonly RichBlock[]): number {
  let total = Math.max(0, blocks.length - 1);
  for (const block of blocks) {
    for (const leaf of block.leaves) {
      if (leaf.kind === 'text') total += leaf.text.length;
      else if (leaf.kind === 'emoji') total += leaf.shortcode.length;
      else total += 1;
    }
  }
  return total;
}

/** Whether a rich edit may go ahead: refused only when it passes the limit and also grows the text. */
export function richEditAllowed(previousLength: number, nextLength: number, limit = RICH_TEXT_MAX_LENGTH): boolean {
  return nextLength <= limit || nextLength <= previousLength;
}

/** Whether the plain field takes a change: refused when the markdown passes the limit and also grows. */
export function plainChangeAllowed(previous: string, next: string, limit = MAX_LENGTH): boolean {
  return next.length <= limit || next.length <= previous.length;
}

/**
 * Inserts `insertion` over [start, end) of `text`, cutting the insertion so the result stays within the limit.
 * Returns the new text and where the caret goes.
 */
export function insertWithinLimit(text: string, insertion: string, start = text.length, end = start, limit = MAX_LENGTH): { text: string; caret: number } {
  const from = Math.max(0, Math.min(start, text.length));
  const to = Math.max(from, Math.min(end, text.length));
  const room = Math.max(0, limit - (text.length - (to - from)));
  let piece = insertion.slice(0, room);
  // Never leave half of a surrogate pair behind.
  if (piece.length > 0 && piece.length < insertion.length && /[\uD800-\uDBFF]/.test(piece[piece.length - 1])) piece = piece.slice(0, -1);
  return { text: text.slice(0, from) + piece + text.slice(to), caret: from + piece.length };
}

/** Whether a markdown snapshot or a programmatic replacement is within the markdown limit. */
export function markdownWithinLimit(markdown: string): boolean {
  return markdown.length <= MAX_LENGTH;
}

export function richTextTooLongToast(): { title: string; message: string } {
  return {
    title: t('chats:messageTooLong', 'Message too long'),
    message: t('chats:keepMessagesWithinLimitCharacters', 'Keep messages within {{limit}} characters. Some emoji and symbols count as multiple characters. Your text has not changed.', {
      limit: formatCount(RICH_TEXT_MAX_LENGTH),
    }),
  };
}

export function showRichTextTooLong(): void {
  notifyComposer().toast({ type: 'error', ...richTextTooLongToast() });
}

function formatCount(value: number): string {
  try {
    return new Intl.NumberFormat(i18n.language || undefined).format(value);
  } catch {
    return String(value);
  }
}
