import { proxy } from 'valtio';
import { subscribeKey } from 'valtio/utils';

export type ConnectivityStatus = 'online' | 'poor' | 'offline';

export interface SocketState {
  down: boolean;
  slow: boolean;
  probing: boolean;
}

/** Opaque: identity is all that matters. */
export type EvidenceToken = object;
export type OwnerToken = unknown;
export type ConnectionProbe = () => boolean;

/** Device network facts as the platform reports them. */
export interface DeviceNetworkState {
  isConnected?: boolean | null;
  isInternetReachable?: boolean | null;
}

export const SLOW_REQUEST_MS = 10000;

export function isDeviceOnline(state: DeviceNetworkState | null | undefined): boolean {
  // Reachability left open (null/undefined) counts as reachable.
  return !!state && state.isConnected === true && state.isInternetReachable !== false;
}

export type Connectivity = ReturnType<typeof createConnectivity>;

/** One connectivity judgement; the page uses the shared instance below. */
export function createConnectivity(now: () => number = Date.now) {
  let deviceOnline = true;
  let evidence: EvidenceToken = {};
  let apiReachedWhileOffline = false;
  let socket: SocketState | null = null;
  let socketOwner: OwnerToken | undefined;
  let probe: ConnectionProbe | undefined;
  let cancelProbe: (() => void) | undefined;
  let probeOwner: OwnerToken | undefined;
  let poor = false;
  let lastRecheck: number | null = null;
  // The judgement, for rendering (useSnapshot) and for subscribers; recovery from "poor" is an event of its own.
  const state = proxy<{ status: ConnectivityStatus }>({ status: 'online' });
  const recoveryListeners = new Set<() => void>();

  function compute(): ConnectivityStatus {
    if (!deviceOnline && !apiReachedWhileOffline) return 'offline';
    return poor ? 'poor' : 'online';
  }

  function recompute() {
    if (!poor) lastRecheck = null;
    const next = compute();
    const prev = state.status;
    if (next === prev) return;
    state.status = next;
    if (prev === 'poor' && next === 'online') {
      for (const r of Array.from(recoveryListeners)) r();
    }
  }

  function getConnectivity(): ConnectivityStatus {
    return state.status;
  }

  function subscribeConnectivity(listener: (s: ConnectivityStatus) => void): () => void {
    return subscribeKey(state, 'status', listener, true);
  }

  function subscribeRecovery(callback: () => void): () => void {
    recoveryListeners.add(callback);
    return () => {
      recoveryListeners.delete(callback);
    };
  }

  function setDeviceOnline(online: boolean) {
    if (online !== deviceOnline) {
      apiReachedWhileOffline = false;
      evidence = {};
      if (!online) poor = false;
    }
    deviceOnline = online;
    recompute();
  }

  function captureConnectivityEvidence(): EvidenceToken {
    return evidence;
  }

  function reportApiReached(token: EvidenceToken | undefined) {
    if (deviceOnline || apiReachedWhileOffline || token !== evidence) return;
    apiReachedWhileOffline = true;
    recompute();
  }

  function reportResponse(durationMs: number, token?: EvidenceToken) {
    if (!(durationMs >= 0) || durationMs >= SLOW_REQUEST_MS) return;
    if (token !== undefined) reportApiReached(token);
    if (socket && !socket.slow) {
      cancelProbe?.();
      socket = { ...socket, probing: false };
    }
    if (poor) {
      poor = false;
      recompute();
    }
  }

  function reportSlowRequest() {
    if (state.status === 'offline') return;
    const before = poor;
    if (socket && (socket.down || socket.slow)) {
      poor = true;
    } else if (probe) {
      if (probe() === false) poor = true;
    }
    if (poor !== before) recompute();
  }

  function recheckConnection() {
    if (!poor) return;
    const t = now();
    if (lastRecheck !== null && t - lastRecheck < SLOW_REQUEST_MS) return;
    lastRecheck = t;
    probe?.();
  }

  function reportSocketState(state: SocketState | null, owner?: OwnerToken) {
    let prev = socket;
    if (owner !== undefined && socketOwner !== undefined && owner !== socketOwner) {
      // A former owner cannot clear the state; a new one takes over.
      if (state === null) return;
      prev = null;
      poor = false;
    }
    socketOwner = state ? owner : undefined;
    if (apiReachedWhileOffline && state?.down && !prev?.down) {
      // A socket that dies takes back the override.
      apiReachedWhileOffline = false;
      evidence = {};
      poor = false;
    }
    if (compute() !== 'offline' && state) {
      const becameSlow = state.slow && !prev?.slow;
      const probeFoundDead = state.down && !!prev && prev.probing && !prev.slow;
      if (becameSlow || probeFoundDead) poor = true;
    }
    if (!state || (!state.down && !state.slow)) poor = false;
    socket = state ? { ...state } : null;
    recompute();
  }

  function setConnectionProbe(p?: ConnectionProbe, cancel?: () => void, owner?: OwnerToken) {
    if (!p && owner !== probeOwner) return;
    probe = p;
    cancelProbe = p ? cancel : undefined;
    probeOwner = p ? owner : undefined;
  }

  return {
    state,
    getConnectivity,
    subscribeConnectivity,
    subscribeRecovery,
    setDeviceOnline,
    captureConnectivityEvidence,
    reportApiReached,
    reportResponse,
    reportSlowRequest,
    recheckConnection,
    reportSocketState,
    setConnectionProbe,
    isDeviceOnline,
  };
}
