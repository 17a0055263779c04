import React from 'react';
import { Text } from 'react-native';

import { sanitizeHtml } from './sanitize';

interface Katex {
  renderToString: (tex: string, options: Record<string, unknown>) => string;
}
let katexLoad: Promise<Katex> | undefined;

// KaTeX is a chunk of its own, loaded on the first formula. It writes MathML, which the web view draws without
// KaTeX's style sheet and fonts.
function loadKatex(): Promise<Katex> {
  katexLoad ??= import('katex').then((m) => ((m as unknown as { default?: Katex }).default ?? (m as unknown as Katex)));
  return katexLoad;
}

export function MathView({ tex, display, color }: { tex: string; display: boolean; color: string }) {
  const [html, setHtml] = React.useState<string | null>(null);
  React.useEffect(() => {
    let live = true;
    loadKatex()
      .then((katex) => {
        const out = katex.renderToString(tex, { displayMode: display, throwOnError: false, trust: false, strict: 'ignore', output: 'mathml', maxExpand: 1000 });
        if (live) setHtml(sanitizeHtml(out));
      })
      .catch(() => {
        if (live) setHtml(null);
      });
    return () => {
      live = false;
    };
  }, [tex, display]);
  if (html === null) return <Text style={{ color, fontFamily: 'monospace' }}>{display ? `$$${tex}$$` : `$${tex}$`}</Text>;
  return React.createElement(display ? 'div' : 'span', {
    className: 'cv-math',
    style: { color, ...(display ? { overflowX: 'auto', overflowY: 'hidden', padding: '4px 0' } : {}) },
    dangerouslySetInnerHTML: { __html: html },
  });
}
