import { QueryClientProvider } from '@tanstack/react-query';
import React, { useState } from 'react';
import { AppRegistry, View } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';

import { ShareDialog } from '@/components/Chat/share';
import { SButton, ToastHost } from '@/components/kit';
import { ActiveWorkspaceProvider } from '@/components/Layout/ActiveWorkspace';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME, ROOT_PORTAL_HOST } from '@/components/overlays';
import { setTokenGetter } from '@/lib/api';
import { queryClient } from '@/lib/query';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';
import { ColorModeProvider, ThemeProvider, useTheme } from '@/lib/theme';

// The share dialog of one room, signed in as one person, with the kit's toasts: what "Manage sharing" opens.
// The test hands the page a token and the person; ?room= names the room, ?readOnly=1 opens "View members".

declare global {
  interface Window {
    __shareToken?: string;
    __shareUser?: { id: string; name?: string; email?: string };
    __shareDialog: { open: boolean };
  }
}

const query = new URLSearchParams(window.location.search);
const roomId = query.get('room') ?? '';
setTokenGetter(async () => window.__shareToken ?? null);
if (window.__shareUser) UserStore.setItem(window.__shareUser);
if (query.get('workspace')) ActiveWorkspaceIdStore.setItem(query.get('workspace')!);
window.__shareDialog = { open: true };

function Screen() {
  const theme = useTheme();
  const [open, setOpen] = useState(true);
  const toggle = (next: boolean) => {
    window.__shareDialog.open = next;
    setOpen(next);
  };
  return (
    <View style={{ flex: 1, minHeight: '100vh' as never, backgroundColor: theme.panel.body, padding: 16 }}>
      <View style={{ flexDirection: 'row' }}>
        <SButton testID="open-share" label="Manage sharing" onPress={() => toggle(true)} />
      </View>
      <ShareDialog roomId={roomId} readOnly={query.get('readOnly') === '1'} visible={open} onClose={() => toggle(false)} />
      <ToastHost />
    </View>
  );
}

function App() {
  return (
    <SafeAreaProvider>
    <ColorModeProvider>
      <ThemeProvider>
        <QueryClientProvider client={queryClient}>
          <ActiveWorkspaceProvider>
            <PortalProvider rootHostName={ROOT_PORTAL_HOST}>
              <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
                <Screen />
              </OverlayHostProvider>
            </PortalProvider>
          </ActiveWorkspaceProvider>
        </QueryClientProvider>
      </ThemeProvider>
    </ColorModeProvider>
    </SafeAreaProvider>
  );
}

AppRegistry.registerComponent('share', () => App);
AppRegistry.runApplication('share', { rootTag: document.getElementById('root') });
