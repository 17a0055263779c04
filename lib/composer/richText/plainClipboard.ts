import { MENTION_RE } from '@/lib/markdown';

import { MAX_LENGTH } from '../constants';
import { insertWithinLimit } from '../limits';

import { clipboardHtmlToMarkdown, hasFormattingWorthPreserving, type MentionClipboard } from './clipboard';
import { getAllowedRichTextHref } from './hrefs';

// Copy and paste of the plain field, whose text is the stored markdown with mentions in their stored form.

/** A carriage return, alone or before a line feed, is a line feed. */
export function normalizeLineBreaks(text: string): string {
  return text.replace(/\r\n?/g, '\n');
}

/**
 * What copying [start, end) of the plain field puts on the clipboard: always the plain text, and the mention form
 * only when the range holds a whole mention (a mention the range cuts through is copied as its characters).
 */
export function plainFieldCopy(text: string, start: number, end: number): { plainText: string; mention: MentionClipboard | null } {
  const from = Math.max(0, Math.min(start, end));
  const to = Math.min(text.length, Math.max(start, end));
  const source = text.slice(from, to);
  let plain = '';
  let cursor = from;
  let whole = 0;
  for (const m of text.matchAll(new RegExp(MENTION_RE.source, 'g'))) {
    const at = m.index ?? 0;
    const stop = at + m[0].length;
    if (at < from || stop > to) continue;
    plain += text.slice(cursor, at) + m[1] + m[2];
    cursor = stop;
    whole += 1;
  }
  plain += text.slice(cursor, to);
  if (whole === 0) return { plainText: source, mention: null };
  return { plainText: plain, mention: { plainText: plain, richText: source } };
}

export interface PlainPasteClipboard {
  text: string;
  html?: string | null;
  mention?: MentionClipboard | null;
}

function singleWebUrl(text: string): string | null {
  const value = text.trim();
  if (!/^https?:\/\/\S+$/i.test(value)) return null;
  return getAllowedRichTextHref(value);
}

const linkText = (text: string) => text.replace(/[\\[\]]/g, '\\$&');
const linkTarget = (href: string) => href.replace(/[ ()]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);

/**
 * The plain field after pasting over [start, end): the mention form, a link over the selection, formatted HTML as
 * markdown, or the text; every insertion cut to what fits under the length limit.
 */
export function plainPaste(
  value: string,
  start: number,
  end: number,
  clipboard: PlainPasteClipboard,
  limit = MAX_LENGTH,
): { text: string; caret: number } | null {
  const from = Math.max(0, Math.min(start, end, value.length));
  const to = Math.min(value.length, Math.max(start, end));
  const room = Math.max(0, limit - (value.length - (to - from)));
  let insertion: string;
  if (clipboard.mention) {
    const rich = normalizeLineBreaks(clipboard.mention.richText);
    // A mention form that does not fit goes in as plain text, cut, without mentions.
    insertion = rich.length <= room ? rich : normalizeLineBreaks(clipboard.mention.plainText);
  } else {
    const url = to > from ? singleWebUrl(clipboard.text) : null;
    if (url) insertion = `[${linkText(value.slice(from, to))}](${linkTarget(url)})`;
    else if (clipboard.html && hasFormattingWorthPreserving(clipboard.html)) insertion = clipboardHtmlToMarkdown(clipboard.html);
    else insertion = normalizeLineBreaks(clipboard.text);
  }
  if (!insertion) return null;
  return insertWithinLimit(value, insertion, from, to, limit);
}
