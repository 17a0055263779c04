import { useRouter } from 'expo-router';
import React from 'react';
import { ScrollView, View } from 'react-native';

import { Text } from '@/components/kit';
import { BorderedHeader, HeaderTrailingButton } from '@/components/Layout/Header';
import { canWrap, CodeExpandProvider, CodeHeaderButton, CodeText, highlightCode } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { ERoomPanel } from '@/lib/routes';
import { px, space, useTheme } from '@/lib/theme';

import { codePreviewKind, setCodePreview, useCodePreview, type StoredCodePreview } from './codePreviewStore';
import { HtmlPreviewFrame } from './HtmlPreviewFrame';
import type { RoomPanelProps } from './types';
import { zoomStep } from './diagramZoom';
import { DiagramZoomControls, ZoomableDiagram, type ZoomChange } from './ZoomableDiagram';

// The room's code-preview panel: the code of the block last expanded in this room, filling the panel, and for
// mermaid and html their rendered form as well.

const TOOLBAR_HEIGHT = 40;

/** Lets the code blocks inside a room's view offer "Expand", which fills this room's panel and opens it. */
export function CodePreviewScope({ roomId, children }: { roomId: string; children: React.ReactNode }) {
  const router = useRouter();
  const expand = React.useCallback(
    (code: string, language: string) => {
      setCodePreview(roomId, { code, language });
      router.setParams({ panel: ERoomPanel.CodePreview } as never);
    },
    [roomId, router],
  );
  return <CodeExpandProvider expand={expand}>{children}</CodeExpandProvider>;
}

export function CodePreviewPanel({ roomId, onClose }: RoomPanelProps) {
  const entry = useCodePreview(roomId);
  // The code lives only in this session: a panel named by a reloaded or shared link has nothing to show.
  React.useEffect(() => {
    if (!entry) onClose();
  }, [entry, onClose]);
  if (!entry) return null;
  return <CodePreviewBody key={entry.serial} entry={entry} onClose={onClose} />;
}

function CodePreviewBody({ entry, onClose }: { entry: StoredCodePreview; onClose: () => void }) {
  const theme = useTheme();
  const kind = codePreviewKind(entry.language);
  const renders = kind !== 'code';
  const [showSource, setShowSource] = React.useState(false);
  const [wrapped, setWrapped] = React.useState(false);
  // Null while the diagram keeps its fitted view.
  const [zoom, setZoom] = React.useState<number | null>(null);
  const [fit, setFit] = React.useState(1);
  const scale = zoom ?? fit;
  const onZoom = React.useCallback((change: ZoomChange) => setZoom((current) => (change === 'reset' ? null : zoomStep(current ?? fit, change))), [fit]);
  const pieces = React.useMemo(() => highlightCode(entry.code, entry.language), [entry.code, entry.language]);
  const wrapAllowed = React.useMemo(() => canWrap(entry.code), [entry.code]);
  const showingCode = !renders || showSource;

  let body: React.ReactNode;
  if (!showingCode && kind === 'mermaid') body = <ZoomableDiagram source={entry.code} scale={scale} onZoom={onZoom} onFit={setFit} />;
  else if (!showingCode && kind === 'html') body = <HtmlPreviewFrame html={entry.code} />;
  else {
    const text = <CodeText pieces={pieces} wrapped={wrapped} />;
    body = (
      <ScrollView testID="code-preview-code" style={{ flex: 1 }} contentContainerStyle={{ padding: space(3) }}>
        {wrapped ? text : <ScrollView horizontal>{text}</ScrollView>}
      </ScrollView>
    );
  }

  const toolbar = renders || wrapAllowed;
  return (
    <View testID="code-preview-panel" style={{ flex: 1, minHeight: 0, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <Text accessibilityRole="header" weight="semibold" family="monospace" numberOfLines={1} style={{ flex: 1 }} testID="code-preview-title">
          {entry.language || t('components.markdown.code', 'code')}
        </Text>
        <HeaderTrailingButton leftIcon="x" hideLabel label={t('components.codePreview.close', 'Close')} onPress={onClose} testID="code-preview-close" />
      </BorderedHeader>
      {toolbar ? (
        <View
          style={{
            flexDirection: 'row',
            alignItems: 'center',
            gap: space(1),
            paddingHorizontal: space(3),
            paddingVertical: space(1),
            // The zoom buttons are taller than the toggles; switching between them must not move the body.
            minHeight: px(TOOLBAR_HEIGHT),
            borderBottomWidth: px(theme.borderWidth.thin),
            borderBottomColor: theme.border.subtle,
          }}
        >
          {renders ? (
            <>
              <CodeHeaderButton label={t('components.markdown.rendered', 'Rendered')} active={!showSource} onPress={() => setShowSource(false)} testID="code-preview-rendered" />
              <CodeHeaderButton label={t('components.markdown.source', 'Source')} active={showSource} onPress={() => setShowSource(true)} testID="code-preview-source" />
            </>
          ) : null}
          <View style={{ flex: 1 }} />
          {!showingCode && kind === 'mermaid' ? <DiagramZoomControls scale={scale} onZoom={onZoom} /> : null}
          {showingCode && wrapAllowed ? (
            <CodeHeaderButton label={t('components.markdown.wrap', 'Wrap')} active={wrapped} onPress={() => setWrapped((w) => !w)} testID="code-preview-wrap" />
          ) : null}
        </View>
      ) : null}
      <View style={{ flex: 1, minHeight: 0, backgroundColor: theme.color.gray[0] }}>{body}</View>
    </View>
  );
}
