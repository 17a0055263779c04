import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { addNetworkStateListener } from 'expo-network';

import { connectivity } from '@/lib/connectivity';

import { RealtimeConnection, type RealtimeDeps, type RealtimeSnapshot, type SendCommandResult } from './connection';
import type { RealtimeOptions } from './timing';

export interface UseRealtimeSocketOptions extends Partial<RealtimeOptions> {
  // False while the screen that owns the connection is out of focus: the connection is then closed.
  focused?: boolean;
  deps?: Partial<RealtimeDeps>;
}

export interface RealtimeSocketApi extends RealtimeSnapshot {
  probe: () => boolean;
  cancelProbe: () => void;
  subscribe: (streamKey: string) => boolean;
  resubscribe: (streamKey: string) => boolean;
  unsubscribe: (streamKey: string) => void;
  sendCommand: RealtimeConnection['sendCommand'];
  addEventHandler: RealtimeConnection['addEventHandler'];
  removeEventHandler: RealtimeConnection['removeEventHandler'];
  connection: RealtimeConnection;
}

export type { SendCommandResult };

export function useRealtimeSocket(workspaceId: string | null | undefined, options: UseRealtimeSocketOptions = {}): RealtimeSocketApi {
  const { focused = true, deps, ...timing } = options;
  // Options are read once: the defaults are the only values the client uses.
  const [connection] = useState(() => new RealtimeConnection(timing, { connectivity, ...deps }));
  const snapshot = useSyncExternalStore(connection.subscribeSnapshot, connection.getSnapshot, connection.getSnapshot);

  useEffect(() => () => connection.dispose(), [connection]);

  useEffect(() => {
    connection.setWorkspace(workspaceId);
    if (!focused || !workspaceId) return undefined;
    connection.connect();
    return () => connection.disconnect();
  }, [connection, workspaceId, focused]);

  // Page signals: window focus connects, becoming visible checks the socket, network changes test or reconnect.
  useEffect(() => {
    if (!focused || !workspaceId || typeof window === 'undefined' || typeof document === 'undefined') return undefined;
    const onFocus = () => connection.connect();
    const onVisibility = () => {
      if (document.visibilityState === 'visible') connection.onPageVisible();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisibility);
    let subscription: { remove: () => void } | undefined;
    try {
      subscription = addNetworkStateListener((state) => connection.onNetworkState(state));
    } catch {
      subscription = undefined;
    }
    return () => {
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisibility);
      subscription?.remove();
    };
  }, [connection, workspaceId, focused]);

  return useMemo(
    () => ({
      ...snapshot,
      probe: connection.probe,
      cancelProbe: connection.cancelProbe,
      subscribe: connection.subscribe,
      resubscribe: connection.resubscribe,
      unsubscribe: connection.unsubscribe,
      sendCommand: connection.sendCommand,
      addEventHandler: connection.addEventHandler,
      removeEventHandler: connection.removeEventHandler,
      connection,
    }),
    [snapshot, connection],
  );
}
