import React, { useLayoutEffect } from 'react';
import { AppRegistry } from 'react-native';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { SafeAreaProvider } from 'react-native-safe-area-context';

import { SessionControls } from '@/components/Sessions/toolbar';
import { useWorkSessionControls } from '@/lib/agent-sessions';
import { setTokenGetter } from '@/lib/api';
import { RealtimeProvider } from '@/lib/realtime';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';
import { ThemeProvider } from '@/lib/theme';

// One work session's control channel on the gateway, drawn by the session controls. The test hands the page a
// token, the signed-in person and the session, and reads the channel's state through window.__sessionControls.

export interface SessionControlsProbe {
  ready: boolean;
  connected: boolean;
  state: string | null;
  pending: string | null;
  unconfirmed: string | null;
  error: string | null;
}

declare global {
  interface Window {
    __sessionToken?: string;
    __sessionUser?: { id: string; name?: string; email?: string };
    __sessionControls: SessionControlsProbe;
  }
}

const query = new URLSearchParams(window.location.search);
const workspaceId = query.get('ws') ?? '';
const sessionId = query.get('sid') ?? '';

setTokenGetter(async () => window.__sessionToken ?? null);
if (window.__sessionUser) UserStore.setItem(window.__sessionUser);
ActiveWorkspaceIdStore.setItem(workspaceId);

window.__sessionControls = { ready: false, connected: false, state: null, pending: null, unconfirmed: null, error: null };

function Controls() {
  const controls = useWorkSessionControls(workspaceId, sessionId);
  useLayoutEffect(() => {
    window.__sessionControls = {
      ready: controls.ready,
      connected: controls.isConnected,
      state: controls.snapshot?.state ?? null,
      pending: controls.pending?.command.kind ?? null,
      unconfirmed: controls.unconfirmed?.command.kind ?? null,
      error: controls.error?.message ?? null,
    };
  });
  return (
    <main style={{ padding: 24, maxWidth: 640 }}>
      <SessionControls controls={controls} />
    </main>
  );
}

const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });

function Page() {
  return (
    <SafeAreaProvider>
      <QueryClientProvider client={client}>
        <ThemeProvider>
          <RealtimeProvider workspaceId={workspaceId} options={{ reconnectDelay: 200, maxReconnectDelay: 500 }}>
            <Controls />
          </RealtimeProvider>
        </ThemeProvider>
      </QueryClientProvider>
    </SafeAreaProvider>
  );
}

AppRegistry.registerComponent('session-controls', () => Page);
AppRegistry.runApplication('session-controls', { rootTag: document.getElementById('root') });
