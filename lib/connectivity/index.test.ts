import { getConnectivitySource } from '@/lib/api';
import { connectivity, subscribeOnlineState } from './index';

let mockNetworkListener: ((state: { isConnected?: boolean; isInternetReachable?: boolean | null }) => void) | undefined;
const mockRemove = jest.fn();

jest.mock('expo-network', () => ({
  addNetworkStateListener: jest.fn((l) => {
    mockNetworkListener = l;
    return { remove: mockRemove };
  }),
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
}));

afterEach(() => connectivity.setDeviceOnline(true));

describe('page-wide connectivity', () => {
  it('is the HTTP client connectivity source', () => {
    const source = getConnectivitySource();
    expect(source.getConnectivity()).toBe('online');
    connectivity.setDeviceOnline(false);
    expect(source.getConnectivity()).toBe('offline');
    expect(source.captureConnectivityEvidence?.()).toBe(connectivity.captureConnectivityEvidence());
  });

  it('the online-state source reports at once and on changes, feeds device states in, and unsubscribes both', async () => {
    const seen: boolean[] = [];
    const unsubscribe = subscribeOnlineState((online) => seen.push(online));
    expect(seen).toEqual([true]);
    mockNetworkListener!({ isConnected: false, isInternetReachable: false });
    expect(connectivity.getConnectivity()).toBe('offline');
    mockNetworkListener!({ isConnected: true, isInternetReachable: null });
    // Poor still counts as online for the query cache; every change of status is told.
    connectivity.reportSocketState({ down: false, slow: true, probing: false }, 'owner');
    expect(connectivity.getConnectivity()).toBe('poor');
    expect(seen).toEqual([true, false, true, true]);
    connectivity.reportSocketState(null, 'owner');
    unsubscribe();
    expect(mockRemove).toHaveBeenCalledTimes(1);
    connectivity.setDeviceOnline(false);
    expect(seen).toHaveLength(5);
  });
});
