import { CONFIG_RETRY_MAX_MS, nextRetryDelay, startIdentityConfigurationRetry } from './configRetry';
import {
  AUTH0_CONFIGURATION,
  ensureIdentityProviderCurrent,
  identitySignIn,
  isUsableIdentityConfiguration,
  resetIdentityConfigurationForTests,
  setClientVersionFetcherForTests,
  setIdentityConfiguration,
  type IdentityConfiguration,
} from './config';

// The local deployment sets no Auth0 tenant: the Auth0 fallback of an unreachable service cannot sign in.
const WORKOS: IdentityConfiguration = { provider: 'workos', workosClientId: 'client_local' };

describe('which configuration can sign in', () => {
  it.each([
    ['WorkOS with a client id', WORKOS, true],
    ['WorkOS with a malformed client id', { provider: 'workos', workosClientId: 'nope' } as IdentityConfiguration, false],
    ['Auth0 without a tenant or client id', AUTH0_CONFIGURATION, false],
  ])('%s', (_, config, usable) => {
    expect(isUsableIdentityConfiguration(config)).toBe(usable);
  });
});

describe('asking the service again while nothing usable is in force', () => {
  beforeEach(() => jest.useFakeTimers());
  afterEach(() => jest.useRealTimers());

  function harness(answers: IdentityConfiguration[]) {
    const read = jest.fn(async () => answers.shift() ?? AUTH0_CONFIGURATION);
    const onFound = jest.fn();
    let online: (() => void) | undefined;
    const unsubscribe = jest.fn();
    const stop = startIdentityConfigurationRetry({
      read,
      onFound,
      subscribeOnline: (cb) => {
        online = cb;
        return unsubscribe;
      },
    });
    const tick = async (ms: number) => {
      await jest.advanceTimersByTimeAsync(ms);
    };
    return { read, onFound, unsubscribe, stop, tick, online: () => online!() };
  }

  it('backs off from 2 s, doubling up to 30 s, without a tight loop', async () => {
    expect([undefined, 2000, 4000, 8000, 16000, 30000].map(nextRetryDelay)).toEqual([2000, 4000, 8000, 16000, 30000, CONFIG_RETRY_MAX_MS]);
    const h = harness([]);
    await h.tick(1999);
    expect(h.read).not.toHaveBeenCalled();
    await h.tick(1);
    expect(h.read).toHaveBeenCalledTimes(1);
    await h.tick(4000);
    expect(h.read).toHaveBeenCalledTimes(2);
    await h.tick(8000 + 16000 + 30000 + 30000);
    expect(h.read).toHaveBeenCalledTimes(6);
    expect(h.onFound).not.toHaveBeenCalled();
    h.stop();
    await h.tick(120000);
    expect(h.read).toHaveBeenCalledTimes(6);
    expect(h.unsubscribe).toHaveBeenCalled();
  });

  it('asks at once when the connection comes back, and stops at the first usable answer', async () => {
    const h = harness([AUTH0_CONFIGURATION, WORKOS]);
    await h.tick(2000);
    expect(h.read).toHaveBeenCalledTimes(1);
    h.online();
    await h.tick(0);
    expect(h.read).toHaveBeenCalledTimes(2);
    expect(h.onFound).toHaveBeenCalledWith(WORKOS);
    expect(h.unsubscribe).toHaveBeenCalledTimes(1);
    await h.tick(120000);
    expect(h.read).toHaveBeenCalledTimes(2);
  });

  it('a connection event during a read does not start a second one, and a failed read keeps polling', async () => {
    let release: (c: IdentityConfiguration) => void = () => undefined;
    const read = jest
      .fn<Promise<IdentityConfiguration>, []>()
      .mockImplementationOnce(() => new Promise((resolve) => (release = resolve)))
      .mockRejectedValueOnce(new Error('down'))
      .mockResolvedValue(WORKOS);
    let online: () => void = () => undefined;
    const onFound = jest.fn();
    startIdentityConfigurationRetry({ read, onFound, subscribeOnline: (cb) => ((online = cb), () => undefined) });
    online();
    online();
    expect(read).toHaveBeenCalledTimes(1);
    release(AUTH0_CONFIGURATION);
    await jest.advanceTimersByTimeAsync(2000);
    expect(read).toHaveBeenCalledTimes(2);
    await jest.advanceTimersByTimeAsync(4000);
    expect(onFound).toHaveBeenCalledWith(WORKOS);
  });
});

describe('a sign-in start without a usable configuration', () => {
  afterEach(() => {
    resetIdentityConfigurationForTests();
    setClientVersionFetcherForTests(undefined);
  });

  it.each([
    ['the service is out of reach and nothing is stored', async () => Promise.reject(new TypeError('Failed to fetch')), false],
    ['the service names Auth0, which this deployment has no tenant for', async () => ({ authProvider: 'auth0' }), false],
    ['the service names WorkOS', async () => ({ authProvider: 'workos', workosClientId: 'client_local' }), true],
  ])('%s', async (_, fetcher, starts) => {
    setIdentityConfiguration(starts ? WORKOS : AUTH0_CONFIGURATION);
    expect(identitySignIn.unusable).toBe(!starts);
    setClientVersionFetcherForTests(fetcher);
    await expect(ensureIdentityProviderCurrent()).resolves.toBe(starts);
  });
});
