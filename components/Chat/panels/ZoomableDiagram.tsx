import React from 'react';
import { View } from 'react-native';

import { Caption, SButton } from '@/components/kit';
import { MermaidView } from '@/components/Markdown';
import { i18n, t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { wheelZoomDirection, zoomStep, type ZoomDirection } from './diagramZoom';

/** A mermaid diagram filling its box, zoomed with the buttons or Ctrl + wheel and panned by scrolling. */
export function ZoomableDiagram({ source }: { source: string }) {
  const theme = useTheme();
  const [scale, setScale] = React.useState(1);
  const zoom = React.useCallback((direction: ZoomDirection) => setScale((current) => zoomStep(current, direction)), []);
  const [viewport, setViewport] = React.useState<HTMLElement | null>(null);

  // A native listener: React's wheel listener is passive, and Ctrl + wheel must not also zoom the whole page.
  React.useEffect(() => {
    if (!viewport) return;
    const onWheel = (event: WheelEvent) => {
      const direction = wheelZoomDirection(event);
      if (!direction) return;
      event.preventDefault();
      zoom(direction);
    };
    viewport.addEventListener('wheel', onWheel, { passive: false });
    return () => viewport.removeEventListener('wheel', onWheel);
  }, [viewport, zoom]);

  return (
    <View style={{ flex: 1, minHeight: 0 }}>
      <View
        style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'flex-end', gap: space(1), paddingHorizontal: space(3), paddingVertical: space(1) }}
      >
        <SButton variant="ghost" size="xsmall" leftIcon="zoom-out" hideLabel label={t('components.codePreview.zoomOut', 'Zoom out')} onPress={() => zoom('out')} testID="code-preview-zoom-out" />
        <Caption testID="code-preview-zoom-level" style={{ minWidth: px(40), textAlign: 'center' }}>
          {new Intl.NumberFormat(i18n.language, { style: 'percent', maximumFractionDigits: 0 }).format(scale)}
        </Caption>
        <SButton variant="ghost" size="xsmall" leftIcon="zoom-in" hideLabel label={t('components.codePreview.zoomIn', 'Zoom in')} onPress={() => zoom('in')} testID="code-preview-zoom-in" />
        <SButton variant="ghost" size="xsmall" leftIcon="reset" hideLabel label={t('components.codePreview.resetZoom', 'Reset zoom')} onPress={() => setScale(1)} testID="code-preview-zoom-reset" />
      </View>
      {React.createElement(
        'div',
        {
          ref: setViewport,
          'data-testid': 'code-preview-diagram',
          style: { flex: '1 1 auto', minHeight: 0, overflow: 'auto', padding: space(3), borderTop: `${px(theme.borderWidth.thin)}px solid ${theme.border.subtle}` },
        },
        <MermaidView source={source} scale={scale} />,
      )}
    </View>
  );
}
