import React from 'react';
import { AppRegistry, View } from 'react-native';

import { Markdown } from '@/components/Markdown';
import { setTokenGetter } from '@/lib/api';
import { ThemeProvider, useTheme } from '@/lib/theme';

// Renders the messages given in window.__MESSAGES__ through the message markdown view, one block each.
declare global {
  interface Window {
    __MESSAGES__?: string[];
    __DARK__?: boolean;
    __LINKS__?: string[];
    __TOKEN__?: string;
  }
}

if (window.__TOKEN__) {
  const token = window.__TOKEN__;
  setTokenGetter(async () => token);
}

function Messages() {
  const theme = useTheme();
  const messages = window.__MESSAGES__ ?? [];
  return (
    <View style={{ backgroundColor: theme.background, minHeight: '100%' as never }}>
      <View nativeID="messages" style={{ gap: 16, padding: 16, maxWidth: 768 }}>
        {messages.map((content, i) => (
          <View key={i} nativeID={`m${i}`}>
            <Markdown
              content={content}
              onLinkPress={(url) => {
                (window.__LINKS__ ??= []).push(url);
                return true;
              }}
            />
          </View>
        ))}
      </View>
    </View>
  );
}

function Page() {
  return (
    <ThemeProvider scheme={window.__DARK__ ? 'dark' : 'light'}>
      <Messages />
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('markdown', () => Page);
AppRegistry.runApplication('markdown', { rootTag: document.getElementById('root') });
