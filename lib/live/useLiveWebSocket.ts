import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from 'react';

import { apiBaseUrl, versionedWsPath } from '@/lib/api';
import { getRealtimeTicket } from '@/lib/realtime';
import { ActiveWorkspaceIdStore } from '@/lib/storage';

import type { LiveMode } from './constants';
import { LiveSocketClient, type LiveSocketDeps, type LiveSocketHandlers, type LiveSocketLike } from './liveSocket';

const browserDeps: LiveSocketDeps = {
  createSocket: (url) => new WebSocket(url) as unknown as LiveSocketLike,
  getTicket: async (workspaceId) => (await getRealtimeTicket({ workspaceId })).ticket,
  getWorkspaceId: () => {
    try {
      return ActiveWorkspaceIdStore.getItem();
    } catch {
      return undefined;
    }
  },
  apiUrl: apiBaseUrl,
  wsPath: versionedWsPath,
};

export function useLiveWebSocket(
  roomId: string | null | undefined,
  onAudio?: (data: string) => void,
  onTurnComplete?: () => void,
  onError?: (message: string) => void,
  onInterrupted?: () => void,
  onUserTranscript?: (text: string) => void,
  onAiTranscript?: (text: string) => void,
  deps: LiveSocketDeps = browserDeps,
) {
  const client = useMemo(() => new LiveSocketClient(roomId, deps), [roomId, deps]);
  const handlers = useRef<LiveSocketHandlers>({});
  useEffect(() => {
    handlers.current = { onAudio, onTurnComplete, onError, onInterrupted, onUserTranscript, onAiTranscript };
  });
  // The client reads the newest callbacks through the ref.
  useEffect(() => {
    client.setHandlers({
      onAudio: (data) => handlers.current.onAudio?.(data),
      onTurnComplete: () => handlers.current.onTurnComplete?.(),
      onError: (message) => handlers.current.onError?.(message),
      onInterrupted: () => handlers.current.onInterrupted?.(),
      onUserTranscript: (text) => handlers.current.onUserTranscript?.(text),
      onAiTranscript: (text) => handlers.current.onAiTranscript?.(text),
    });
    // Leaving counts as a hang-up.
    return () => client.disconnect();
  }, [client]);
  const snapshot = useSyncExternalStore(client.subscribe, client.getSnapshot, client.getSnapshot);
  return {
    connectionStatus: snapshot.status,
    error: snapshot.error,
    connect: useCallback((mode: LiveMode) => client.connect(mode), [client]),
    disconnect: useCallback(() => client.disconnect(), [client]),
    sendAudioChunk: useCallback((data: string) => client.sendAudioChunk(data), [client]),
    sendVideoFrame: useCallback((data: string) => client.sendVideoFrame(data), [client]),
    sendText: useCallback((text: string) => client.sendText(text), [client]),
    sendEndOfTurn: useCallback(() => client.sendEndOfTurn(), [client]),
  };
}
