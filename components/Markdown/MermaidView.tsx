import React from 'react';
import { Text } from 'react-native';

import { useTheme } from '@/lib/theme';

import { sanitizeSvg } from './sanitize';

type Mermaid = typeof import('mermaid').default;
let mermaidLoad: Promise<Mermaid> | undefined;
let renderCount = 0;

// mermaid is a chunk of its own; it runs strict (no scripts, no clicks, labels sanitised) and without HTML labels,
// so its output is plain SVG that passes the sanitiser whole.
function loadMermaid(): Promise<Mermaid> {
  mermaidLoad ??= import('mermaid').then((m) => m.default);
  return mermaidLoad;
}

let queue: Promise<unknown> = Promise.resolve();

async function renderDiagram(source: string, dark: boolean): Promise<string> {
  const mermaid = await loadMermaid();
  const run = queue.then(async () => {
    mermaid.initialize({
      startOnLoad: false,
      securityLevel: 'strict',
      theme: dark ? 'dark' : 'default',
      htmlLabels: false,
      flowchart: { htmlLabels: false },
      suppressErrorRendering: true,
    });
    renderCount += 1;
    const { svg } = await mermaid.render(`cv-mermaid-${renderCount}`, source);
    return svg;
  });
  queue = run.catch(() => undefined);
  return run;
}

export function MermaidView({ source }: { source: string }) {
  const theme = useTheme();
  const dark = theme.colorScheme === 'dark';
  const [state, setState] = React.useState<{ svg?: string; failed?: boolean }>({});
  React.useEffect(() => {
    let live = true;
    renderDiagram(source, dark)
      .then((svg) => live && setState({ svg: sanitizeSvg(svg) }))
      .catch(() => live && setState({ failed: true }));
    return () => {
      live = false;
    };
  }, [source, dark]);
  if (state.failed) return <Text style={{ color: theme.secondary, fontFamily: 'monospace' }}>{source}</Text>;
  if (!state.svg) return <Text style={{ color: theme.secondary }}>…</Text>;
  return React.createElement('div', {
    className: 'cv-mermaid',
    style: { display: 'flex', justifyContent: 'center' },
    dangerouslySetInnerHTML: { __html: state.svg },
  });
}
