import React from 'react';
import { Pressable, ScrollView, Text, View } from 'react-native';

import { t } from '@/lib/i18n';
import { CODE_BODY_MAX_HEIGHT, CODE_WRAP_MAX_LINE_CHARS, MERMAID_BODY_MAX_HEIGHT } from '@/lib/markdown';
import { px, sharedTokens, space, useTheme, type Theme } from '@/lib/theme';

import { useCodeExpand } from './codeExpand';
import { highlightCode, type HighlightPiece } from './highlight';
import { MermaidView } from './MermaidView';

function tokenColor(theme: Theme, kind: string | undefined): string | undefined {
  const dark = theme.colorScheme === 'dark';
  const step = dark ? 70 : 60;
  switch (kind) {
    case 'comment':
    case 'prolog':
    case 'doctype':
      return theme.secondary;
    case 'keyword':
    case 'important':
    case 'atrule':
      return theme.color.purple[step];
    case 'string':
    case 'char':
    case 'attr-value':
    case 'inserted':
      return theme.color.green[step];
    case 'number':
    case 'boolean':
    case 'constant':
      return theme.color.yellow[dark ? 60 : 70];
    case 'function':
    case 'class-name':
    case 'builtin':
      return theme.color.blue[step];
    case 'tag':
    case 'deleted':
    case 'selector':
      return theme.color.red[step];
    default:
      return undefined;
  }
}

export function isMermaidLanguage(language: string): boolean {
  return language.toLowerCase() === 'mermaid';
}

export function canWrap(code: string): boolean {
  let run = 0;
  for (let i = 0; i < code.length; i += 1) {
    if (code.charCodeAt(i) === 10) run = 0;
    else if (++run > CODE_WRAP_MAX_LINE_CHARS) return false;
  }
  return true;
}

export function CodeHeaderButton({ label, onPress, active, testID }: { label: string; onPress: () => void; active?: boolean; testID?: string }) {
  const theme = useTheme();
  return (
    <Pressable
      accessibilityRole="button"
      accessibilityState={active === undefined ? undefined : { selected: active }}
      testID={testID}
      onPress={onPress}
      style={{ paddingHorizontal: space(2), paddingVertical: 2, borderRadius: px(sharedTokens.borderRadius.xsmall), backgroundColor: active ? theme.color.gray[10] : undefined }}
    >
      <Text style={{ color: theme.secondary, fontSize: px(sharedTokens.fontSize.xsmall), fontFamily: sharedTokens.fontFamily.normal }}>{label}</Text>
    </Pressable>
  );
}

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export function CodeBlock({ code, language, isStreaming, withoutImages }: { code: string; language: string; isStreaming: boolean; withoutImages: boolean }) {
  const theme = useTheme();
  const [wrapped, setWrapped] = React.useState(false);
  const [copied, setCopied] = React.useState(false);
  const [showSource, setShowSource] = React.useState(false);
  const scroll = React.useRef<ScrollView>(null);
  const pieces = React.useMemo(() => highlightCode(code, language), [code, language]);
  const wrapAllowed = React.useMemo(() => canWrap(code), [code]);
  const isMermaid = isMermaidLanguage(language) && !isStreaming && !withoutImages;
  const expand = useCodeExpand(withoutImages);

  React.useEffect(() => {
    if (isStreaming) scroll.current?.scrollToEnd({ animated: false });
  }, [code, isStreaming]);

  const frame = { borderWidth: 1, borderColor: theme.color.gray[10], borderRadius: px(sharedTokens.borderRadius.small), overflow: 'hidden' as const, backgroundColor: theme.color.gray[0] };
  const header = (buttons: React.ReactNode) => (
    <View style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: space(2), paddingVertical: space(1), borderBottomWidth: 1, borderColor: theme.color.gray[10], gap: space(1) }}>
      <Text numberOfLines={1} style={{ flexGrow: 1, flexShrink: 0, maxWidth: '50%', color: theme.secondary, fontSize: px(sharedTokens.fontSize.xsmall), fontFamily: sharedTokens.fontFamily.monospace }}>
        {language || t('components.markdown.code', 'code')}
      </Text>
      {/* In a narrow bubble the buttons wrap onto a second line rather than run out of the block. */}
      <View style={{ flexDirection: 'row', flexWrap: 'wrap', justifyContent: 'flex-end', flexShrink: 1, gap: space(1) }}>{buttons}</View>
    </View>
  );
  const copyButton = (
    <CodeHeaderButton
      label={copied ? t('components.markdown.copied', 'Copied') : t('components.markdown.copy', 'Copy')}
      onPress={() => {
        void copyText(code).then((ok) => {
          if (!ok) return;
          setCopied(true);
          setTimeout(() => setCopied(false), 1500);
        });
      }}
    />
  );
  const expandButton = expand ? <CodeHeaderButton label={t('components.markdown.expand', 'Expand')} testID="code-block-expand" onPress={() => expand(code, language)} /> : null;

  if (isMermaid) {
    return (
      <View style={frame}>
        {header(
          <>
            <CodeHeaderButton label={t('components.markdown.rendered', 'Rendered')} active={!showSource} onPress={() => setShowSource(false)} />
            <CodeHeaderButton label={t('components.markdown.source', 'Source')} active={showSource} onPress={() => setShowSource(true)} />
            {copyButton}
            {expandButton}
          </>,
        )}
        <ScrollView style={{ maxHeight: MERMAID_BODY_MAX_HEIGHT }} contentContainerStyle={{ padding: space(3) }}>
          {showSource ? <CodeText pieces={[{ text: code }]} wrapped /> : <MermaidView source={code} />}
        </ScrollView>
      </View>
    );
  }

  const body = <CodeText pieces={pieces} wrapped={wrapped} />;
  return (
    <View style={frame}>
      {header(
        <>
          {wrapAllowed ? <CodeHeaderButton label={t('components.markdown.wrap', 'Wrap')} active={wrapped} onPress={() => setWrapped((w) => !w)} /> : null}
          {copyButton}
          {expandButton}
        </>,
      )}
      <ScrollView ref={scroll} style={{ maxHeight: CODE_BODY_MAX_HEIGHT }} contentContainerStyle={{ padding: space(3) }}>
        {wrapped ? body : <ScrollView horizontal>{body}</ScrollView>}
      </ScrollView>
    </View>
  );
}

/** Code as highlighted pieces (see highlightCode), kept on its lines unless wrapped. */
export function CodeText({ pieces, wrapped }: { pieces: readonly HighlightPiece[]; wrapped: boolean }) {
  const theme = useTheme();
  return (
    <Text
      selectable
      style={{
        color: theme.text,
        fontFamily: sharedTokens.fontFamily.monospace,
        fontSize: px(sharedTokens.fontSize.xsmallplus),
        lineHeight: Math.round(px(sharedTokens.fontSize.xsmallplus) * sharedTokens.lineHeight.code),
        ...({ whiteSpace: wrapped ? 'pre-wrap' : 'pre', wordBreak: wrapped ? 'break-word' : 'normal' } as object),
      }}
    >
      {pieces.map((piece, i) => {
        const color = tokenColor(theme, piece.kind);
        return color ? (
          <Text key={i} style={{ color }}>
            {piece.text}
          </Text>
        ) : (
          piece.text
        );
      })}
    </Text>
  );
}
