import { useSnapshot } from 'valtio';
import { addNetworkStateListener, getNetworkStateAsync } from 'expo-network';
import { setConnectivitySource } from '@/lib/api';
import { createConnectivity, isDeviceOnline, type ConnectivityStatus, type EvidenceToken } from './state';

export * from './state';

/** The page's one connectivity judgement. */
export const connectivity = createConnectivity();

export const {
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
} = connectivity;

// The HTTP client reads the judgement and reports its evidence through its port.
setConnectivitySource({
  getConnectivity,
  captureConnectivityEvidence,
  reportResponse: (durationMs, evidence) => reportResponse(durationMs, evidence as EvidenceToken | undefined),
  reportSlowRequest,
  recheckConnection,
});

/**
 * The query cache's online-state source: online exactly when the status is not "offline".
 * Also feeds the device's network state into the judgement while subscribed.
 */
export function subscribeOnlineState(callback: (online: boolean) => void): () => void {
  callback(getConnectivity() !== 'offline');
  const unsubscribeStatus = subscribeConnectivity((status) => callback(status !== 'offline'));
  let active = true;
  let subscription: { remove: () => void } | undefined;
  try {
    subscription = addNetworkStateListener((state) => setDeviceOnline(isDeviceOnline(state)));
    // The listener reports changes only; a page that starts without a network must know too.
    getNetworkStateAsync()
      .then((state) => {
        if (active) setDeviceOnline(isDeviceOnline(state));
      })
      .catch(() => undefined);
  } catch {
    subscription = undefined;
  }
  return () => {
    active = false;
    unsubscribeStatus();
    subscription?.remove();
  };
}

export function useConnectivity(): ConnectivityStatus {
  return useSnapshot(connectivity.state, { sync: true }).status;
}
