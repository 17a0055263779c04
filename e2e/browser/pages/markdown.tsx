import React from 'react';
import { AppRegistry, View } from 'react-native';

import { Markdown } from '@/components/Markdown';
import { setTokenGetter } from '@/lib/api';
import { setConnectorCatalogPort, type ConnectorCatalog } from '@/lib/composer';
import { EFeatureFlag, ServerFeatureFlagContext, type ServerFeatureFlagContextValue } from '@/lib/flags';
import { ThemeProvider, useTheme } from '@/lib/theme';

// Renders the messages given in window.__MESSAGES__ through the message markdown view, one block each.
declare global {
  interface Window {
    __MESSAGES__?: string[];
    __DARK__?: boolean;
    __LINKS__?: string[];
    __TOKEN__?: string;
    /** The plugins feature on, as for an internal user. */
    __PLUGINS__?: boolean;
    /** A connector catalogue, installed as the connectors area would. */
    __CONNECTORS__?: ConnectorCatalog;
  }
}

const catalog = window.__CONNECTORS__;
if (catalog) setConnectorCatalogPort({ useCatalog: () => catalog });

const flags: ServerFeatureFlagContextValue = {
  data: { isInternal: true, flags: { [EFeatureFlag.EnablePlugins]: !!window.__PLUGINS__ }, optIn: {} },
  isLoaded: true,
  error: null,
  isSaving: false,
  isPaused: false,
  refreshChoices: () => Promise.resolve(),
  saveChoice: () => Promise.reject(new Error('not on this page')),
};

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
      <ServerFeatureFlagContext.Provider value={flags}>
        <Messages />
      </ServerFeatureFlagContext.Provider>
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('markdown', () => Page);
AppRegistry.runApplication('markdown', { rootTag: document.getElementById('root') });
