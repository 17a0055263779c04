import React, { useEffect, useRef, useState } from 'react';
import { AppRegistry, View } from 'react-native';

import { PlainMessageField, type PlainMessageFieldHandle } from '@/components/Composer';
import { RichMessageInput, type RichMessageInputHandle } from '@/components/Composer/rich';
import { showToast, ToastHost } from '@/components/kit';
import { setComposerNotifier } from '@/lib/composer';
import { UserStore } from '@/lib/storage';
import { EColorScheme, ThemeProvider, useTheme } from '@/lib/theme';

// Both composer inputs side by side, for paste and copy in a real browser: the plain field's text and the rich
// editor's markdown are read through window.__paste, pasted files are recorded by name.

interface PasteProbe {
  ready: boolean;
  plain(): string;
  /** Selects [start, end) of the plain field's text. */
  selectPlain(start: number, end: number): void;
  rich(): string;
  files: string[];
}

declare global {
  interface Window {
    __paste: PasteProbe;
  }
}

const query = new URLSearchParams(window.location.search);
UserStore.setItem({ id: '0b6c1c5e-0000-4000-8000-0000000000e3' });
setComposerNotifier({ toast: (toast) => showToast(toast), alert: (title, message) => showToast({ type: 'error', title, message }) });

// "emoji": the custom emoji as a JSON object from shortcode to image address.
const customEmojis = new Map(Object.entries(JSON.parse(query.get('emoji') ?? '{}') as Record<string, string>));
const scheme = query.get('scheme') === 'dark' ? EColorScheme.Dark : EColorScheme.Light;

const probe: PasteProbe = { ready: false, plain: () => '', selectPlain: () => {}, rich: () => '', files: [] };
window.__paste = probe;

function Inputs() {
  const theme = useTheme();
  const [text, setText] = useState(query.get('plain') ?? '');
  const rich = useRef<RichMessageInputHandle>(null);
  const plain = useRef<PlainMessageFieldHandle>(null);
  useEffect(() => {
    probe.plain = () => text;
  }, [text]);
  useEffect(() => {
    probe.selectPlain = (start, end) => plain.current?.select(start, end);
    probe.rich = () => {
      const snap = rich.current?.getMarkdown();
      return snap?.ok ? snap.markdown : '';
    };
    probe.ready = true;
  }, []);
  const record = (files: File[]) => probe.files.push(...files.map((f) => f.name));
  return (
    <View style={{ padding: 16, gap: 16, backgroundColor: theme.background, minHeight: '100vh' as never }}>
      <View style={{ borderWidth: 1, borderColor: theme.color.gray[10], padding: 8 }}>
        <PlainMessageField ref={plain} value={text} customEmojis={customEmojis} onChangeText={setText} onPasteFiles={record} placeholder="Plain" />
      </View>
      <View testID="rich-frame" style={{ borderWidth: 1, borderColor: theme.color.gray[10], padding: 8 }}>
        <RichMessageInput
          ref={rich}
          draftScope="room:paste"
          initialMarkdown={query.get('rich') ?? undefined}
          placeholder="Rich"
          onPasteFiles={record}
          customEmojis={customEmojis}
          connectorMentions={query.get('connectors') === '1'}
        />
      </View>
    </View>
  );
}

function Page() {
  return (
    <ThemeProvider scheme={scheme}>
      <Inputs />
      <ToastHost />
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('paste-composer', () => Page);
AppRegistry.runApplication('paste-composer', { rootTag: document.getElementById('root') });
