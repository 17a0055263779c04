// Custom emoji shortcodes in text: ":" + a lower-case letter or digit + up to 63 more of those, "_" or "-" + ":",
// not glued to a letter, mark, digit or "_".

const SHORTCODE_RE = /(?<![\p{L}\p{M}\p{N}_]):[a-z0-9][a-z0-9_-]{0,63}:(?![\p{L}\p{M}\p{N}_])/gu;

export interface ShortcodeMatch {
  index: number;
  shortcode: string;
}

export function findShortcodes(text: string): ShortcodeMatch[] {
  const out: ShortcodeMatch[] = [];
  for (const m of text.matchAll(SHORTCODE_RE)) out.push({ index: m.index ?? 0, shortcode: m[0] });
  return out;
}
