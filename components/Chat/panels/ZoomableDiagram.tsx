import React from 'react';
import { View } from 'react-native';

import { Caption, SButton } from '@/components/kit';
import { MermaidView, type DiagramSize } from '@/components/Markdown';
import { i18n, t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { fitZoom, wheelZoomDirection, type ZoomDirection } from './diagramZoom';

export type ZoomChange = ZoomDirection | 'reset';

export function DiagramZoomControls({ scale, onZoom }: { scale: number; onZoom: (change: ZoomChange) => void }) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
      <SButton variant="ghost" size="xsmall" leftIcon="zoom-out" hideLabel label={t('components.codePreview.zoomOut', 'Zoom out')} onPress={() => onZoom('out')} testID="code-preview-zoom-out" />
      <Caption testID="code-preview-zoom-level" style={{ minWidth: px(40), textAlign: 'center' }}>
        {new Intl.NumberFormat(i18n.language, { style: 'percent', maximumFractionDigits: 0 }).format(scale)}
      </Caption>
      <SButton variant="ghost" size="xsmall" leftIcon="zoom-in" hideLabel label={t('components.codePreview.zoomIn', 'Zoom in')} onPress={() => onZoom('in')} testID="code-preview-zoom-in" />
      <SButton variant="ghost" size="xsmall" leftIcon="reset" hideLabel label={t('components.codePreview.resetZoom', 'Reset zoom')} onPress={() => onZoom('reset')} testID="code-preview-zoom-reset" />
    </View>
  );
}

const DIAGRAM_PADDING = space(3);

export interface ZoomableDiagramProps {
  source: string;
  scale: number;
  onZoom: (change: ZoomChange) => void;
  /** The zoom at which the diagram fits the width of its box (never above its own size). */
  onFit: (scale: number) => void;
}

/** A mermaid diagram filling its box at the given zoom, panned by scrolling; Ctrl + wheel zooms it. */
export function ZoomableDiagram({ source, scale, onZoom, onFit }: ZoomableDiagramProps) {
  const theme = useTheme();
  const [viewport, setViewport] = React.useState<HTMLElement | null>(null);
  const [size, setSize] = React.useState<DiagramSize | null>(null);
  const onSize = React.useCallback((next: DiagramSize) => setSize((current) => (current?.width === next.width && current.height === next.height ? current : next)), []);

  React.useEffect(() => {
    if (!viewport || !size) return;
    const measure = () => onFit(fitZoom(size.width, viewport.clientWidth - 2 * DIAGRAM_PADDING));
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(viewport);
    return () => observer.disconnect();
  }, [viewport, size, onFit]);

  // A native listener: React's wheel listener is passive, and Ctrl + wheel must not also zoom the whole page.
  React.useEffect(() => {
    if (!viewport) return;
    const onWheel = (event: WheelEvent) => {
      const direction = wheelZoomDirection(event);
      if (!direction) return;
      event.preventDefault();
      onZoom(direction);
    };
    viewport.addEventListener('wheel', onWheel, { passive: false });
    return () => viewport.removeEventListener('wheel', onWheel);
  }, [viewport, onZoom]);

  return React.createElement(
    'div',
    {
      ref: setViewport,
      'data-testid': 'code-preview-diagram',
      // A stable gutter: a scroll bar coming and going must not change the width the fitted zoom is worked out from.
      style: { flex: '1 1 auto', minHeight: 0, overflow: 'auto', scrollbarGutter: 'stable', padding: DIAGRAM_PADDING, background: theme.panel.main },
    },
    <MermaidView source={source} scale={scale} onSize={onSize} />,
  );
}
