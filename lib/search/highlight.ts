import { normalizePeopleQuery } from './text';

export interface HighlightPart {
  text: string;
  match: boolean;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The text cut into matched and unmatched runs of the query's words, ignoring case; drawn as text, never markup. */
export function highlightParts(text: string, query: string): HighlightPart[] {
  if (!text) return [];
  // Single letters of a longer query would light up half the text; the whole query still matches.
  const parts0 = normalizePeopleQuery(query).split(' ').filter((w) => Array.from(w).length > 1);
  const words = [...new Set([query.trim(), ...parts0].filter((w) => w.length > 0))].sort((a, b) => b.length - a.length);
  if (words.length === 0) return [{ text, match: false }];
  const pattern = new RegExp(`(${words.map(escapeRegExp).join('|')})`, 'giu');
  const parts: HighlightPart[] = [];

  let last = 0;
  for (const found of text.matchAll(pattern)) {
    const at = found.index ?? 0;
    if (found[0] === '') continue;
    if (at > last) parts.push({ text: text.slice(last, at), match: false });
    parts.push({ text: found[0], match: true });
    last = at + found[0].length;
  }
  if (last < text.length) parts.push({ text: text.slice(last), match: false });
  return parts;
}
