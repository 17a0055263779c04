import { Marked, type TokenizerExtension, type Token } from 'marked';

export interface MathToken {
  type: 'inlineMath' | 'blockMath';
  raw: string;
  text: string;
}

// "$$…$$" on its own lines (or one line) is display math.
const blockMath: TokenizerExtension = {
  name: 'blockMath',
  level: 'block',
  start: (src) => src.indexOf('$$'),
  tokenizer(src) {
    const m = /^ {0,3}\$\$([^\n]*?)\$\$[ \t]*(?:\n|$)/.exec(src) ?? /^ {0,3}\$\$[ \t]*\n([\s\S]*?)\n {0,3}\$\$[ \t]*(?:\n|$)/.exec(src);
    if (!m) return undefined;
    return { type: 'blockMath', raw: m[0], text: m[1].trim() };
  },
};

// "$…$" inline: the opener is not followed by a blank, the closer not preceded by one nor followed by a digit, so
// prices stay text. "$$…$$" inside a line is display-style inline math.
const inlineMath: TokenizerExtension = {
  name: 'inlineMath',
  level: 'inline',
  start: (src) => src.indexOf('$'),
  tokenizer(src) {
    const display = /^\$\$(?!\s)([^$\n]+?)\$\$/.exec(src);
    if (display) return { type: 'inlineMath', raw: display[0], text: display[1] };
    const m = /^\$(?![\s$])((?:\\.|[^\\$\n])+?)(?<!\s)\$(?!\d)/.exec(src);
    if (!m) return undefined;
    return { type: 'inlineMath', raw: m[0], text: m[1] };
  },
};

const marked = new Marked({ gfm: true, breaks: false, extensions: [blockMath, inlineMath] });

export function lexMarkdown(content: string): Token[] {
  return marked.lexer(content);
}

export type { Token };
