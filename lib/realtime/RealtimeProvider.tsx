import React, { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

import { reportSocketState, setConnectionProbe } from '@/lib/connectivity';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';

import type { RealtimeConnection } from './connection';
import type { ERealtimeConnectionStatus } from './protocol';
import { useRealtimeSocket, type UseRealtimeSocketOptions } from './useRealtimeSocket';

export interface RealtimeContextValue {
  connectionStatus: ERealtimeConnectionStatus;
  isConnected: boolean;
  isRefused: boolean;
  subscribe: RealtimeConnection['subscribe'];
  resubscribe: RealtimeConnection['resubscribe'];
  unsubscribe: RealtimeConnection['unsubscribe'];
  sendCommand: RealtimeConnection['sendCommand'];
  addEventHandler: RealtimeConnection['addEventHandler'];
  removeEventHandler: RealtimeConnection['removeEventHandler'];
}

export const RealtimeContext = createContext<RealtimeContextValue | null>(null);

export interface RealtimeProviderProps {
  children?: ReactNode;
  workspaceId?: string | null;
  enabled?: boolean;
  reportsConnectivity?: boolean;
  options?: UseRealtimeSocketOptions;
}

export function RealtimeProvider({ children, workspaceId, enabled = true, reportsConnectivity = false, options }: RealtimeProviderProps) {
  const activeWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const target = enabled ? (workspaceId ?? activeWorkspaceId) : undefined;
  const socket = useRealtimeSocket(target, options);
  const [owner] = useState(() => ({}));
  const reporting = reportsConnectivity && enabled && !!target;

  const { probe, cancelProbe } = socket;

  const { isConnected, isRefused, isSlow, isProbing } = socket;
  useEffect(() => {
    if (!reporting) return;
    reportSocketState({ down: !isConnected && !isRefused, slow: isSlow, probing: isProbing }, owner);
  }, [reporting, isConnected, isRefused, isSlow, isProbing, owner]);
  useEffect(() => {
    if (!reporting) return undefined;
    return () => reportSocketState(null, owner);
  }, [reporting, owner]);

  useEffect(() => {
    if (!reporting || isRefused) return undefined;
    setConnectionProbe(probe, cancelProbe, owner);
    return () => setConnectionProbe(undefined, undefined, owner);
  }, [reporting, isRefused, probe, cancelProbe, owner]);

  const value = useMemo<RealtimeContextValue>(
    () => ({
      connectionStatus: socket.connectionStatus,
      isConnected: socket.isConnected,
      isRefused: socket.isRefused,
      subscribe: socket.subscribe,
      resubscribe: socket.resubscribe,
      unsubscribe: socket.unsubscribe,
      sendCommand: socket.sendCommand,
      addEventHandler: socket.addEventHandler,
      removeEventHandler: socket.removeEventHandler,
    }),
    [socket],
  );
  return <RealtimeContext.Provider value={value}>{children}</RealtimeContext.Provider>;
}

export function useRealtime(): RealtimeContextValue {
  const value = useContext(RealtimeContext);
  if (!value) throw new Error('useRealtime must be used within a RealtimeProvider');
  return value;
}
