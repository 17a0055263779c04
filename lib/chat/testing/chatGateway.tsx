import React, { useSyncExternalStore, type ReactNode } from 'react';

import { RealtimeContext, type RealtimeConnection, type RealtimeContextValue } from '@/lib/realtime';

// A realtime provider over a connection on the fake gateway, for the chat hooks' tests.

/** The part of the fake gateway's socket these helpers drive. */
export interface GatewaySocket {
  receive(type: string, payload?: Record<string, unknown>): void;
  ofType(type: string): { payload: Record<string, unknown> }[];
}

export function gatewayWrapper(conn: RealtimeConnection) {
  return function Wrapper({ children }: { children?: ReactNode }) {
    const snapshot = useSyncExternalStore(conn.subscribeSnapshot, conn.getSnapshot);
    const value: RealtimeContextValue = {
      connectionStatus: snapshot.connectionStatus,
      isConnected: snapshot.isConnected,
      isRefused: snapshot.isRefused,
      subscribe: conn.subscribe,
      resubscribe: conn.resubscribe,
      unsubscribe: conn.unsubscribe,
      sendCommand: conn.sendCommand,
      addEventHandler: conn.addEventHandler,
      removeEventHandler: conn.removeEventHandler,
    };
    return <RealtimeContext.Provider value={value}>{children}</RealtimeContext.Provider>;
  };
}

/** The gateway pushes an event of a stream. */
export function pushEvent(socket: GatewaySocket, streamKey: string, data: Record<string, unknown>): void {
  socket.receive('event', { stream_key: streamKey, data });
}

/** The commands the client sent, as {name, streamKey, args}. */
export function sentCommands(socket: GatewaySocket) {
  return socket.ofType('command').map((m) => m.payload as { name: string; stream_key: string; args: Record<string, unknown> });
}
