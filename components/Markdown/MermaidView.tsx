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

// With a scale the diagram is drawn at that multiple of its own size (its viewBox), so a zoomed diagram stays sharp
// and its scroll container can pan over all of it.
function applyScale(container: HTMLElement | null, scale: number): DiagramSize | undefined {
  const svg = container?.querySelector('svg');
  const box = svg?.viewBox?.baseVal;
  if (!svg || !box || !box.width || !box.height) return undefined;
  svg.style.maxWidth = 'none';
  svg.style.width = `${box.width * scale}px`;
  svg.style.height = `${box.height * scale}px`;
  svg.style.display = 'block';
  svg.style.margin = '0 auto';
  return { width: box.width, height: box.height };
}

export interface DiagramSize {
  width: number;
  height: number;
}

export interface MermaidViewProps {
  source: string;
  /** Draw at this multiple of the diagram's own size. */
  scale?: number;
  /** The diagram's own size, once drawn at a scale. */
  onSize?: (size: DiagramSize) => void;
}

export function MermaidView({ source, scale, onSize }: MermaidViewProps) {
  const theme = useTheme();
  const container = React.useRef<HTMLElement | null>(null);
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
  React.useLayoutEffect(() => {
    if (scale === undefined || !state.svg) return;
    const size = applyScale(container.current, scale);
    if (size) onSize?.(size);
  }, [scale, state.svg, onSize]);
  if (state.failed) return <Text style={{ color: theme.secondary, fontFamily: 'monospace' }}>{source}</Text>;
  if (!state.svg) return <Text style={{ color: theme.secondary }}>…</Text>;
  return React.createElement('div', {
    ref: container,
    className: 'cv-mermaid',
    style: scale === undefined ? { display: 'flex', justifyContent: 'center' } : { display: 'block' },
    dangerouslySetInnerHTML: { __html: state.svg },
  });
}
