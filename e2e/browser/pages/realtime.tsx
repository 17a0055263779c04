import React, { useEffect } from 'react';
import { AppRegistry } from 'react-native';

import { NetworkStatusPopup } from '@/components/Layout/NetworkStatus';
import { apiFetch, versionedPath } from '@/lib/api';
import { registerMessagesRealtime } from '@/lib/messages';
import { useNotificationSSE } from '@/lib/notifications-stream';
import { STREAM_HANDLERS } from '@/lib/read-state';
import { RealtimeProvider, useRealtime, type SendCommandResult } from '@/lib/realtime';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';
import { ThemeProvider } from '@/lib/theme';

// A signed-in page with the gateway (reporting connectivity), the notification stream and the wide-screen
// connectivity pop-up, as the protected layout mounts them. Tests steer it through window.__realtime.

interface Probe {
  subscribe(key: string): boolean;
  send(name: string, key: string, args?: Record<string, unknown>): SendCommandResult;
  status: string;
  stream: string;
  events: number;
  firstEventAt: number;
  lastEventAt: number;
  sent: unknown[];
  sentAt: Record<string, number>;
  dropped: unknown[];
  results: Record<string, number>;
  fetchSlow(): Promise<unknown>;
}

declare global {
  interface Window {
    __realtime: Probe;
  }
}

const probe: Probe = {
  subscribe: () => false,
  send: () => 'cancelled',
  status: 'disconnected',
  stream: 'disconnected',
  events: 0,
  firstEventAt: 0,
  lastEventAt: 0,
  sent: [],
  sentAt: {},
  dropped: [],
  results: {},
  fetchSlow: () => apiFetch(versionedPath('/api/client-version')),
};
window.__realtime = probe;
registerMessagesRealtime();

// Tests may shorten the back-off (the hook's options); the page defaults to the client's own values.
const query = new URLSearchParams(window.location.search);
const numberParam = (name: string) => (query.has(name) ? Number(query.get(name)) : undefined);
const options = {
  reconnectDelay: numberParam('reconnectDelay'),
  maxReconnectDelay: numberParam('maxReconnectDelay'),
};
const realtimeOptions = Object.fromEntries(Object.entries(options).filter(([, v]) => v !== undefined));

UserStore.setItem({ id: 'u-e2e' });
ActiveWorkspaceIdStore.setItem('ws-demo');

function Gateway() {
  const realtime = useRealtime();
  const { isConnected: streamConnected } = useNotificationSSE({ handlers: STREAM_HANDLERS });
  const streamStatus = streamConnected ? 'connected' : 'disconnected';
  useEffect(() => {
    probe.status = realtime.connectionStatus;
    probe.stream = streamStatus;
  }, [realtime.connectionStatus, streamStatus]);

  useEffect(() => {
    probe.subscribe = realtime.subscribe;
    probe.send = (name, key, args) => {
      const id = args?.seq;
      const result = realtime.sendCommand(
        name,
        key,
        args,
        () => probe.dropped.push(id),
        () => {
          probe.sent.push(id);
          probe.sentAt[String(id)] = Date.now();
        },
      );
      probe.results[result] = (probe.results[result] ?? 0) + 1;
      return result;
    };
    const handler = (_key: string, data: unknown) => {
      if ((data as { type?: unknown })?.type === 'error') return;
      const now = performance.now();
      if (probe.events === 0) probe.firstEventAt = now;
      probe.events += 1;
      probe.lastEventAt = now;
    };
    realtime.addEventHandler(handler);
    return () => realtime.removeEventHandler(handler);
  }, [realtime]);

  return (
    <main>
      <p id="gateway-status">{realtime.connectionStatus}</p>
      <p id="stream-status">{streamStatus}</p>
    </main>
  );
}

function Page() {
  return (
    <ThemeProvider>
      <RealtimeProvider reportsConnectivity options={realtimeOptions}>
        <Gateway />
      </RealtimeProvider>
      <NetworkStatusPopup />
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('realtime', () => Page);
AppRegistry.runApplication('realtime', { rootTag: document.getElementById('root') });
