import React, { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

import { DEFAULT_LIVE_MODE, type LiveMode } from './constants';

export interface LiveSessionState {
  isOpen: boolean;
  roomId: string | null;
  mode: LiveMode;
  onFirstTranscript?: (text: string) => void;
  startInLobby: boolean;
}

export interface LiveSessionValue extends LiveSessionState {
  startSession: (roomId: string, mode?: LiveMode, onFirstTranscript?: (text: string) => void, startInLobby?: boolean) => void;
  endSession: () => void;
}

const CLOSED: LiveSessionState = { isOpen: false, roomId: null, mode: DEFAULT_LIVE_MODE, startInLobby: false };

const LiveSessionContext = createContext<LiveSessionValue>({ ...CLOSED, startSession: () => undefined, endSession: () => undefined });

/** Holds the one open call; `renderCall` draws its window while a call is open (a lazy chunk). */
export function LiveSessionProvider({ children, renderCall }: { children?: ReactNode; renderCall?: (session: LiveSessionValue) => ReactNode }) {
  const [state, setState] = useState<LiveSessionState>(CLOSED);
  const startSession = useCallback(
    (roomId: string, mode: LiveMode = DEFAULT_LIVE_MODE, onFirstTranscript?: (text: string) => void, startInLobby = false) =>
      setState({ isOpen: true, roomId, mode, onFirstTranscript, startInLobby }),
    [],
  );
  const endSession = useCallback(() => setState(CLOSED), []);
  const value = useMemo(() => ({ ...state, startSession, endSession }), [state, startSession, endSession]);
  return (
    <LiveSessionContext.Provider value={value}>
      {children}
      {state.isOpen && renderCall ? renderCall(value) : null}
    </LiveSessionContext.Provider>
  );
}

export function useLiveSession(): LiveSessionValue {
  return useContext(LiveSessionContext);
}
