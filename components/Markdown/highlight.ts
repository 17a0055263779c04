import './prism';
import Prism from 'prismjs';
import 'prismjs/components/prism-typescript';
import 'prismjs/components/prism-jsx';
import 'prismjs/components/prism-tsx';
import 'prismjs/components/prism-python';
import 'prismjs/components/prism-bash';
import 'prismjs/components/prism-json';
import 'prismjs/components/prism-sql';
import 'prismjs/components/prism-go';
import 'prismjs/components/prism-rust';
import 'prismjs/components/prism-java';
import 'prismjs/components/prism-c';
import 'prismjs/components/prism-cpp';
import 'prismjs/components/prism-yaml';
import 'prismjs/components/prism-diff';
import 'prismjs/components/prism-markdown';

import { CODE_HIGHLIGHT_MAX_CHARS } from '@/lib/markdown';

export interface HighlightPiece {
  text: string;
  kind?: string;
}

const ALIASES: Record<string, string> = { ts: 'typescript', js: 'javascript', py: 'python', sh: 'bash', shell: 'bash', zsh: 'bash', yml: 'yaml', html: 'markup', xml: 'markup', svg: 'markup', md: 'markdown', 'c++': 'cpp', golang: 'go', rs: 'rust' };

function flatten(stream: (string | Prism.Token)[] | string | Prism.Token, kind: string | undefined, out: HighlightPiece[]): void {
  if (typeof stream === 'string') {
    out.push({ text: stream, kind });
    return;
  }
  if (Array.isArray(stream)) {
    for (const part of stream) flatten(part, kind, out);
    return;
  }
  flatten(stream.content as never, stream.type, out);
}

// Pieces of text with their token kind; code past the limit (or of an unknown language) is one plain piece.
export function highlightCode(code: string, language: string): HighlightPiece[] {
  const lang = ALIASES[language.toLowerCase()] ?? language.toLowerCase();
  const grammar = Prism.languages[lang];
  if (!grammar || code.length > CODE_HIGHLIGHT_MAX_CHARS) return [{ text: code }];
  const out: HighlightPiece[] = [];
  flatten(Prism.tokenize(code, grammar), undefined, out);
  return out;
}
