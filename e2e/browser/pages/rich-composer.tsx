import React, { useEffect, useRef, useState } from 'react';
import { AppRegistry, View } from 'react-native';

import { RichMessageInput, NO_RICH_DRAFT, type RichMessageInputHandle, type RichSubmissionController } from '@/components/Composer/rich';
import { showToast, ToastHost } from '@/components/kit';
import { EEnterKeyBehavior, EnterKeyBehaviorPreference, RichFormattingPreferenceStore, setComposerNotifier } from '@/lib/composer';
import { UserStore } from '@/lib/storage';
import { EColorScheme, ThemeProvider, useTheme } from '@/lib/theme';

// The rich editor alone, for what jsdom cannot show: real typing into the contenteditable, key handling by the
// browser, layout and colours. Sends are recorded in window.__rich.sent; the query picks the colour scheme, the
// Enter-key behaviour, the toolbar and a starting text.

interface RichProbe {
  sent: string[];
  ready: boolean;
  markdown(): string;
}

declare global {
  interface Window {
    __rich: RichProbe;
  }
}

const query = new URLSearchParams(window.location.search);
UserStore.setItem({ id: '0b6c1c5e-0000-4000-8000-0000000000e2' });
EnterKeyBehaviorPreference.set(query.get('enter') === 'newline' ? EEnterKeyBehavior.Newline : EEnterKeyBehavior.Send);
RichFormattingPreferenceStore.set(query.get('toolbar') === '1');
setComposerNotifier({ toast: (toast) => showToast(toast), alert: (title, message) => showToast({ type: 'error', title, message }) });
const scheme = query.get('scheme') === 'dark' ? EColorScheme.Dark : EColorScheme.Light;

const probe: RichProbe = { sent: [], ready: false, markdown: () => '' };
window.__rich = probe;

const submission: RichSubmissionController = {
  prepare: () => ({ draftScope: 'room:e2e', attemptId: `a${probe.sent.length}`, allowEmpty: false, submission: { paths: [], finish: () => {} } }),
  dispatch: async (_attempt, markdown) => {
    probe.sent.push(markdown);
    return { status: 'dispatched', disposition: 'reset' };
  },
  abandon: () => {},
  draft: NO_RICH_DRAFT,
};

function Composer() {
  const theme = useTheme();
  const ref = useRef<RichMessageInputHandle>(null);
  const [empty, setEmpty] = useState(true);
  useEffect(() => {
    window.__rich.markdown = () => {
      const snap = ref.current?.getMarkdown();
      return snap?.ok ? snap.markdown : '';
    };
    window.__rich.ready = true;
  }, []);
  return (
    <View style={{ flex: 1, minHeight: '100vh' as never, backgroundColor: theme.background, justifyContent: 'flex-end', padding: 16 }}>
      <View
        testID="composer-frame"
        style={{ borderWidth: 1, borderColor: theme.color.gray[10], borderRadius: 12, paddingHorizontal: 12, paddingVertical: 4, backgroundColor: theme.panel.main }}
      >
        <RichMessageInput
          ref={ref}
          draftScope="room:e2e"
          initialMarkdown={query.get('fill') ? 'a'.repeat(Number(query.get('fill'))) : (query.get('text') ?? undefined)}
          placeholder="Message #general"
          autoFocus
          submission={submission}
          onChange={({ isEmpty }) => setEmpty(isEmpty)}
        />
      </View>
      <p id="empty" style={{ display: 'none' }}>{String(empty)}</p>
    </View>
  );
}

function Page() {
  return (
    <ThemeProvider scheme={scheme}>
      <Composer />
      <ToastHost />
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('rich-composer', () => Page);
AppRegistry.runApplication('rich-composer', { rootTag: document.getElementById('root') });
