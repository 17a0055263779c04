import { createConnectivity, isDeviceOnline, type SocketState } from './state';

const sock = (over: Partial<SocketState> = {}): SocketState => ({ down: false, slow: false, probing: false, ...over });

function setup() {
  let clock = 0;
  const c = createConnectivity(() => clock);
  const seen: string[] = [];
  c.subscribeConnectivity((s) => seen.push(s));
  return { c, seen, advance: (ms: number) => (clock += ms) };
}

describe('status transitions', () => {
  type Case = [name: string, act: (c: ReturnType<typeof createConnectivity>) => void, expected: string];
  const owner = {};
  const cases: Case[] = [
    ['device offline makes offline', (c) => c.setDeviceOnline(false), 'offline'],
    ['device back online', (c) => (c.setDeviceOnline(false), c.setDeviceOnline(true)), 'online'],
    ['socket became slow makes poor', (c) => c.reportSocketState(sock({ slow: true }), owner), 'poor'],
    [
      'probe finds the socket down',
      (c) => (c.reportSocketState(sock({ probing: true }), owner), c.reportSocketState(sock({ down: true }), owner)),
      'poor',
    ],
    [
      'socket down without a probe first stays online',
      (c) => c.reportSocketState(sock({ down: true }), owner),
      'online',
    ],
    [
      'slow request while the socket is down',
      (c) => (c.reportSocketState(sock({ down: true }), owner), c.reportSlowRequest()),
      'poor',
    ],
    [
      'slow request whose probe cannot run',
      (c) => (c.setConnectionProbe(() => false, undefined, owner), c.reportSlowRequest()),
      'poor',
    ],
    [
      'slow request with no socket and no probe',
      (c) => c.reportSlowRequest(),
      'online',
    ],
    [
      'fast reply ends poor',
      (c) => (c.reportSocketState(sock({ slow: true }), owner), c.reportSocketState(sock({ slow: true, down: true }), owner), c.reportResponse(200)),
      'online',
    ],
    [
      'healthy socket report ends poor',
      (c) => (c.reportSocketState(sock({ slow: true }), owner), c.reportSocketState(sock(), owner)),
      'online',
    ],
    [
      'socket owner leaving ends poor',
      (c) => (c.reportSocketState(sock({ slow: true }), owner), c.reportSocketState(null, owner)),
      'online',
    ],
    [
      'offline wins over a slow socket',
      (c) => (c.setDeviceOnline(false), c.reportSocketState(sock({ slow: true }), owner)),
      'offline',
    ],
  ];

  it.each(cases)('%s', (_name, act, expected) => {
    const c = createConnectivity();
    act(c);
    expect(c.getConnectivity()).toBe(expected);
  });
});

describe('edge cases', () => {
  it('a reply to a request started after going offline leaves offline; an older one does not', () => {
    const { c } = setup();
    const before = c.captureConnectivityEvidence();
    c.setDeviceOnline(false);
    c.reportResponse(100, before);
    expect(c.getConnectivity()).toBe('offline');
    const after = c.captureConnectivityEvidence();
    expect(after).not.toBe(before);
    c.reportResponse(100, after);
    expect(c.getConnectivity()).toBe('online');
  });

  it('a reply that took 12000 ms neither clears poor nor proves reachability', () => {
    const { c } = setup();
    c.reportSocketState(sock({ slow: true }), {});
    c.reportResponse(12000);
    expect(c.getConnectivity()).toBe('poor');

    const d = createConnectivity();
    d.setDeviceOnline(false);
    d.reportResponse(12000, d.captureConnectivityEvidence());
    expect(d.getConnectivity()).toBe('offline');
    d.reportResponse(-1, d.captureConnectivityEvidence());
    expect(d.getConnectivity()).toBe('offline');
  });

  it('recheck while poor runs the probe at most once per 10 s', () => {
    const { c, advance } = setup();
    const probe = jest.fn(() => true);
    const owner = {};
    c.setConnectionProbe(probe, undefined, owner);
    c.reportSocketState(sock({ slow: true }), owner);
    c.recheckConnection();
    advance(5000);
    c.recheckConnection();
    expect(probe).toHaveBeenCalledTimes(1);
    advance(5000);
    c.recheckConnection();
    expect(probe).toHaveBeenCalledTimes(2);
  });

  it('recheck does nothing while not poor, and forgets its pacing once poor ends', () => {
    const { c } = setup();
    const probe = jest.fn(() => true);
    const owner = {};
    c.setConnectionProbe(probe, undefined, owner);
    c.recheckConnection();
    expect(probe).not.toHaveBeenCalled();
    c.reportSocketState(sock({ slow: true }), owner);
    c.recheckConnection();
    c.reportSocketState(sock(), owner); // poor cleared
    c.reportSocketState(sock({ slow: true }), owner);
    c.recheckConnection();
    expect(probe).toHaveBeenCalledTimes(2);
  });

  it('a slow request with a healthy socket and a running probe stays online until the verdict', () => {
    const { c } = setup();
    const owner = {};
    const probe = jest.fn(() => true);
    c.reportSocketState(sock(), owner);
    c.setConnectionProbe(probe, undefined, owner);
    c.reportSlowRequest();
    expect(probe).toHaveBeenCalledTimes(1);
    expect(c.getConnectivity()).toBe('online');
    c.reportSocketState(sock({ probing: true }), owner);
    c.reportSocketState(sock({ down: true }), owner);
    expect(c.getConnectivity()).toBe('poor');
  });

  it('an old gateway that unmounts after a new one reported does not clear its state', () => {
    const { c } = setup();
    const oldOwner = {};
    const newOwner = {};
    c.reportSocketState(sock(), oldOwner);
    c.reportSocketState(sock({ slow: true }), newOwner);
    expect(c.getConnectivity()).toBe('poor');
    c.reportSocketState(null, oldOwner);
    expect(c.getConnectivity()).toBe('poor');
    c.reportSocketState(null, newOwner);
    expect(c.getConnectivity()).toBe('online');
  });

  it('a new owner takes over, forgetting the previous state and poor', () => {
    const { c } = setup();
    c.reportSocketState(sock({ probing: true }), {});
    c.reportSocketState(sock({ slow: true, down: true }), {});
    // The new owner's first state counts as becoming slow, not as a probe that found the socket dead.
    expect(c.getConnectivity()).toBe('poor');
    c.reportSocketState(sock({ probing: true }), {});
    const last = {};
    c.reportSocketState(sock({ down: true }), last);
    expect(c.getConnectivity()).toBe('online');
  });

  it('recovery listeners fire on poor to online, never on offline to online', () => {
    const { c } = setup();
    const recovered = jest.fn();
    c.subscribeRecovery(recovered);
    c.setDeviceOnline(false);
    c.setDeviceOnline(true);
    expect(recovered).not.toHaveBeenCalled();
    c.reportSocketState(sock({ slow: true }), {});
    c.reportResponse(50);
    expect(recovered).toHaveBeenCalledTimes(1);
  });

  it('going offline clears poor: coming back is online', () => {
    const { c, seen } = setup();
    c.reportSocketState(sock({ slow: true }), {});
    c.setDeviceOnline(false);
    c.setDeviceOnline(true);
    expect(seen).toEqual(['poor', 'offline', 'online']);
  });

  it('listeners hear only real changes, and a remover stops them', () => {
    const { c, seen } = setup();
    c.setDeviceOnline(true);
    c.reportResponse(10);
    expect(seen).toEqual([]);
    const l = jest.fn();
    const off = c.subscribeConnectivity(l);
    off();
    c.setDeviceOnline(false);
    expect(l).not.toHaveBeenCalled();
  });

  it('a socket that dies withdraws the offline override', () => {
    const { c } = setup();
    const owner = {};
    c.reportSocketState(sock(), owner);
    c.setDeviceOnline(false);
    c.reportApiReached(c.captureConnectivityEvidence());
    expect(c.getConnectivity()).toBe('online');
    const token = c.captureConnectivityEvidence();
    c.reportSocketState(sock({ down: true }), owner);
    expect(c.getConnectivity()).toBe('offline');
    // The evidence was replaced: replies to requests from before the drop prove nothing.
    c.reportApiReached(token);
    expect(c.getConnectivity()).toBe('offline');
  });

  it('a fast reply cancels a running probe when the socket is not slow', () => {
    const { c } = setup();
    const owner = {};
    const cancel = jest.fn();
    c.setConnectionProbe(() => true, cancel, owner);
    c.reportSocketState(sock({ probing: true }), owner);
    c.reportResponse(30);
    expect(cancel).toHaveBeenCalledTimes(1);
    // Probing was cleared: a later down report is not a probe verdict.
    c.reportSocketState(sock({ down: true }), owner);
    expect(c.getConnectivity()).toBe('online');
  });

  it('probe removal by someone else is ignored', () => {
    const { c } = setup();
    const owner = {};
    const probe = jest.fn(() => false);
    c.setConnectionProbe(probe, undefined, owner);
    c.setConnectionProbe(undefined, undefined, {});
    c.reportSlowRequest();
    expect(probe).toHaveBeenCalled();
    expect(c.getConnectivity()).toBe('poor');
    c.setConnectionProbe(undefined, undefined, owner);
    c.reportResponse(1);
    c.reportSlowRequest();
    expect(c.getConnectivity()).toBe('online');
  });

  it('a slow request does nothing while offline', () => {
    const { c } = setup();
    const probe = jest.fn(() => false);
    c.setConnectionProbe(probe, undefined, {});
    c.setDeviceOnline(false);
    c.reportSlowRequest();
    expect(probe).not.toHaveBeenCalled();
  });
});

describe('isDeviceOnline', () => {
  it.each([
    [{ isConnected: true, isInternetReachable: true }, true],
    [{ isConnected: true, isInternetReachable: null }, true],
    [{ isConnected: true }, true],
    [{ isConnected: true, isInternetReachable: false }, false],
    [{ isConnected: false, isInternetReachable: true }, false],
    [{}, false],
    [null, false],
  ])('%j -> %s', (state, expected) => {
    expect(isDeviceOnline(state)).toBe(expected);
  });
});
