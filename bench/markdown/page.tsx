// Runs inside the page: 1,000 varied messages drawn through the whole message pipeline and view, against the markdown
// engine alone (marked to HTML, put into the page) on the same texts; a cached re-render; and pathological inputs
// through the text pipeline at three sizes.
import React from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { marked } from 'marked';

import { Markdown } from '@/components/Markdown';
import { clearPreprocessCache, prepareMessageMarkdown } from '@/lib/markdown';
import { ThemeProvider } from '@/lib/theme';

const cite = (i: number) => `[Source ${i % 7}](https://news${i % 7}.example.com/a/${i % 7}?__qm_citation=1)`;

function message(i: number): string {
  switch (i % 5) {
    case 0:
      return `The **plan** for week ${i} is _ready_; see https://example.com/p/${i} and the notes ${cite(i)}.\n\nA second paragraph with \`inline code\` and a [link](https://example.org/${i}).`;
    case 1:
      return `Here is the fix:\n\n\`\`\`ts\nexport function f${i}(a: number): number {\n  return a * ${i};\n}\n\`\`\`\n\nIt passes ${cite(i)}${cite(i + 1)}.`;
    case 2:
      return `| Item | Count | Owner |\n|---|---:|:-:|\n| apples | ${i} | Ann |\n| pears | ${i * 2} | Bo<br>Cy |\n\nTotals above.`;
    case 3:
      return `- first point ${i}\n- second with **bold**\n  - nested ${cite(i)}\n1. one\n2. two\n\n> quoted line ${i}`;
    default:
      return `# Heading ${i}\n\nPlain prose that runs on for a while, as answers do, with a price from $5 to $10 and a mention {@}[Ann](user-${i}).`;
  }
}

function time(fn: () => void): number {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

function renderPipeline(texts: string[], host: HTMLElement): number {
  const root = createRoot(host);
  const ms = time(() =>
    flushSync(() =>
      root.render(
        <ThemeProvider>
          {texts.map((t, i) => (
            <Markdown key={i} content={t} />
          ))}
        </ThemeProvider>,
      ),
    ),
  );
  root.unmount();
  host.textContent = '';
  return ms;
}

function renderEngine(texts: string[], host: HTMLElement): number {
  const ms = time(() => {
    for (const t of texts) {
      const div = document.createElement('div');
      div.innerHTML = marked.parse(t, { async: false }) as string;
      host.appendChild(div);
    }
    void host.offsetHeight;
  });
  host.textContent = '';
  return ms;
}

const PATHOLOGICAL: Record<string, (n: number) => string> = {
  'whitespace runs': (n) => `a${' '.repeat(n - 2)}b`,
  'short whitespace runs': (n) => `${' '.repeat(49)}x`.repeat(n / 50),
  'nested tags': (n) => `${'<div><span>'.repeat(n / 22)}x${'</span></div>'.repeat(n / 26)}`,
  'tags formed by removal': (n) => '<di<b>v>'.repeat(n / 8),
  'unclosed links': (n) => '[a](https://x.com/'.repeat(n / 18),
  'unclosed code spans': (n) => '`a '.repeat(n / 3),
  'unclosed maths': (n) => '\\( a '.repeat(n / 5),
  'blank lines': (n) => `a${'\n'.repeat(n)}`,
};

function median(values: number[]): number {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

(window as unknown as { runBench: unknown }).runBench = (rounds: number) => {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const texts = Array.from({ length: 1000 }, (_, i) => message(i));
  // Warm both paths once so that neither pays for compilation.
  clearPreprocessCache();
  renderPipeline(texts.slice(0, 50), host);
  renderEngine(texts.slice(0, 50), host);
  const pipeline: number[] = [];
  const cached: number[] = [];
  const engine: number[] = [];
  for (let r = 0; r < rounds; r += 1) {
    clearPreprocessCache();
    pipeline.push(renderPipeline(texts, host));
    cached.push(renderPipeline(texts, host));
    engine.push(renderEngine(texts, host));
  }
  const sizes = [16000, 32000, 64000];
  const pathological: Record<string, number[]> = {};
  for (const [name, gen] of Object.entries(PATHOLOGICAL)) {
    pathological[name] = sizes.map((n) => {
      const text = gen(n);
      prepareMessageMarkdown(text, new Map());
      return median(Array.from({ length: 9 }, () => time(() => prepareMessageMarkdown(text, new Map()))));
    });
  }
  return { messages: texts.length, pipelineMs: median(pipeline), cachedMs: median(cached), engineMs: median(engine), sizes, pathological };
};
