import '../testing/env';

import { createHash } from 'node:crypto';

import { installBroadcastChannel, MemoryBroadcastHub } from '../testing/broadcast';
import { installLocks, MemoryLockManager, memoryStorage } from '../testing/locks';

type Coordination = typeof import('./coordination');
type Api = typeof import('./api');
type CookieAuthErrorType = import('./errors').CookieAuthError;

// Each simulated tab is its own copy of the modules, with its own session storage and memory, over the one
// local storage, window and lock manager of the test.
function openTab(): Coordination & { api: Api } {
  let tab!: Coordination & { api: Api };
  jest.isolateModules(() => {
    // eslint-disable-next-line @typescript-eslint/no-require-imports
    const coordination = require('./coordination') as Coordination;
    // eslint-disable-next-line @typescript-eslint/no-require-imports
    const api = require('./api') as Api;
    // eslint-disable-next-line @typescript-eslint/no-require-imports
    (require('../config') as typeof import('../config')).setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_T' });
    coordination.setTabStorageForTests(memoryStorage());
    tab = { ...coordination, api };
  });
  return tab;
}

const ISSUER = 'http://127.0.0.1:3000/user_management/client_T';
const account = (n: number) => ({ session_id: `s${n}`, account_id: `user_${n}`, name: `User ${n}`, email: `u${n}@example.com`, email_verified: true });
const idOf = (n: number) => `${ISSUER}|user_${n}`;

interface Service {
  accounts: ReturnType<typeof account>[];
  calls: { op: string; headers: Record<string, string>; body?: string }[];
  refresh?: () => Promise<{ status: number; body: unknown }>;
  logout?: () => Promise<{ status: number; body: unknown }>;
}
let service: Service;
let locks: MemoryLockManager;
let hub: MemoryBroadcastHub;

function answer(status: number, body: unknown) {
  return { status, text: async () => JSON.stringify(body) } as Response;
}

beforeEach(() => {
  localStorage.clear();
  locks = new MemoryLockManager();
  installLocks(locks);
  hub = new MemoryBroadcastHub();
  installBroadcastChannel(hub);
  service = { accounts: [], calls: [] };
  global.fetch = jest.fn(async (url: string, init: RequestInit) => {
    const op = new URL(url).pathname.replace('/api/v1/auth/', '');
    service.calls.push({ op, headers: init.headers as Record<string, string>, body: init.body as string | undefined });
    if (op === 'accounts') return answer(200, { accounts: service.accounts });
    if (op === 'login') return answer(200, { authorization_url: 'http://127.0.0.1:3000/__signin?x=1' });
    if (op === 'refresh') {
      const r = service.refresh ? await service.refresh() : { status: 200, body: { access_token: 'tok', expires_in: 900 } };
      return answer(r.status, r.body);
    }
    const r = service.logout ? await service.logout() : { status: 200, body: { revoked: true } };
    return answer(r.status, r.body);
  }) as unknown as typeof fetch;
});
afterEach(() => jest.restoreAllMocks());

const count = (op: string) => service.calls.filter((c) => c.op === op).length;

describe('logout markers', () => {
  test('a marker key is random hex; its value is SHA-256 of the key, NUL and the account id', async () => {
    const tab = openTab();
    await tab.writeLogoutMarker(idOf(1));
    const keys = Object.keys(localStorage).filter((k) => k.startsWith('cookieAuthLogout:'));
    expect(keys).toHaveLength(1);
    expect(keys[0]).toMatch(/^cookieAuthLogout:[0-9a-f]{32}$/);
    const expected = createHash('sha256').update(`${keys[0]}\u0000${idOf(1)}`).digest('hex');
    expect(localStorage.getItem(keys[0])).toBe(expected);
    await expect(tab.isCookieLoggedOut(idOf(1))).resolves.toBe(true);
    await expect(tab.isCookieLoggedOut(idOf(2))).resolves.toBe(false);
    expect(localStorage.getItem('cookieSessionPresent')).toMatch(/^\d+:0\.\d+/);
  });

  test('writing a marker again replaces the account\'s old one', async () => {
    const tab = openTab();
    await tab.writeLogoutMarker(idOf(1));
    await tab.writeLogoutMarker(idOf(1));
    await tab.writeLogoutMarker(idOf(2));
    expect(tab.markerKeys()).toHaveLength(2);
  });

  test('listing removes markers that match no returned account and hides the ones that do', async () => {
    const tab = openTab();
    await tab.writeLogoutMarker(idOf(1));
    await tab.writeLogoutMarker(idOf(9));
    service.accounts = [account(1), account(2)];
    const listed = await tab.listCookieAccounts();
    expect(listed.map((a) => a.account_id)).toEqual(['user_2']);
    await expect(tab.isCookieLoggedOut(idOf(1))).resolves.toBe(true);
    await expect(tab.isCookieLoggedOut(idOf(9))).resolves.toBe(false);
  });

  test('a logout the service cannot confirm keeps the marker; the retry on the next start clears it', async () => {
    const tab = openTab();
    service.accounts = [account(1)];
    await tab.listCookieAccounts();
    service.logout = async () => ({ status: 503, body: { error: 'unavailable' } });
    await expect(tab.logoutCookieAccount(idOf(1))).resolves.toBe(false);
    await expect(tab.isCookieLoggedOut(idOf(1))).resolves.toBe(true);

    const next = openTab();
    expect(await next.listCookieAccounts()).toEqual([]);
    service.logout = undefined;
    await next.retryCookieLogouts();
    await expect(next.isCookieLoggedOut(idOf(1))).resolves.toBe(false);
    expect(count('logout')).toBe(2);
  });
});

describe('login reservation', () => {
  test('a second tab cannot start a sign-in for 11 minutes, then can; the next listing drops the stale reservation', async () => {
    const now = jest.spyOn(Date, 'now').mockReturnValue(1_000_000);
    const a = openTab();
    const b = openTab();
    await a.beginCookieLogin({ return_to: '/' });
    const reservation = JSON.parse(localStorage.getItem('cookieAuthLoginReservation')!);
    expect(reservation.expires).toBe(1_000_000 + 11 * 60 * 1000);

    const refused = await b.beginCookieLogin({ return_to: '/' }).catch((e) => e);
    expect(refused.code).toBe('login_in_progress');
    expect(refused.message).toBe(
      'A sign-in is already in progress in another tab. Finish that sign-in, or wait up to 11 minutes before trying again.',
    );

    now.mockReturnValue(1_000_000 + 660_001);
    await b.listCookieAccounts();
    expect(localStorage.getItem('cookieAuthLoginReservation')).toBeNull();
    await expect(b.beginCookieLogin({ return_to: '/' })).resolves.toEqual({ authorization_url: expect.any(String) });
  });

  test('another tab\'s calls wait while a sign-in is in flight and go on once it finishes', async () => {
    const a = openTab();
    const b = openTab();
    await a.beginCookieLogin({ return_to: '/' });
    const listing = b.listCookieAccounts();
    await new Promise((r) => setTimeout(r, 20));
    expect(count('accounts')).toBe(0);
    await a.finishCookieLogin();
    await listing;
    expect(count('accounts')).toBe(1);
  });

  test('the reservation owner\'s return with a session id clears that account\'s recorded markers only', async () => {
    const a = openTab();
    await a.writeLogoutMarker(idOf(1));
    await a.writeLogoutMarker(idOf(2));
    await a.beginCookieLogin({ return_to: '/' });
    service.accounts = [account(1), account(2)];
    await a.finishCookieLogin('s1');
    await expect(a.isCookieLoggedOut(idOf(1))).resolves.toBe(false);
    await expect(a.isCookieLoggedOut(idOf(2))).resolves.toBe(true);
    expect(localStorage.getItem('cookieAuthLoginReservation')).toBeNull();
  });

  test('cancelling from another tab releases only that owner\'s reservation', async () => {
    const a = openTab();
    const b = openTab();
    await a.beginCookieLogin({});
    const seen: unknown[] = [];
    const stop = b.watchCookieLogin((r) => seen.push(r));
    const owner = (seen[0] as { owner: string }).owner;
    await b.cancelCookieLogin('someone-else');
    expect(localStorage.getItem('cookieAuthLoginReservation')).not.toBeNull();
    await b.cancelCookieLogin(owner);
    expect(localStorage.getItem('cookieAuthLoginReservation')).toBeNull();
    expect(seen[seen.length - 1]).toBeNull();
    stop();
  });

  test('a failed login call removes the reservation', async () => {
    const a = openTab();
    (global.fetch as jest.Mock).mockImplementationOnce(async () => answer(500, { error: 'boom' }));
    await expect(a.beginCookieLogin({})).rejects.toMatchObject({ code: 'boom', status: 500 });
    expect(localStorage.getItem('cookieAuthLoginReservation')).toBeNull();
  });
});

describe('tokens', () => {
  test('concurrent callers share one refresh, sent with X-Active-Session and X-Requested-With', async () => {
    const tab = openTab();
    service.accounts = [account(1)];
    const tokens = await Promise.all([tab.getCookieToken(idOf(1)), tab.getCookieToken(idOf(1)), tab.getCookieToken(idOf(1))]);
    expect(tokens).toEqual(['tok', 'tok', 'tok']);
    expect(count('refresh')).toBe(1);
    const refresh = service.calls.find((c) => c.op === 'refresh')!;
    expect(refresh.headers).toMatchObject({ 'X-Active-Session': 's1', 'X-Requested-With': 'corvessa', 'Content-Type': 'application/json' });
    await tab.getCookieToken(idOf(1));
    expect(count('refresh')).toBe(1);
    await tab.getCookieToken(idOf(1), true);
    expect(count('refresh')).toBe(2);
  });

  test('a token within 60 s of expiry is refreshed', async () => {
    const tab = openTab();
    service.accounts = [account(1)];
    service.refresh = async () => ({ status: 200, body: { access_token: `t${count('refresh')}`, expires_in: 60 } });
    await tab.getCookieToken(idOf(1));
    await tab.getCookieToken(idOf(1));
    expect(count('refresh')).toBe(2);
  });

  test('a terminal refresh error writes a logout marker and later calls fail invalid_session without the service', async () => {
    const tab = openTab();
    service.accounts = [account(1)];
    service.refresh = async () => ({ status: 401, body: { error: 'session_rejected' } });
    const error = await tab.getCookieToken(idOf(1)).catch((e) => e);
    expect([error.status, error.code]).toEqual([401, 'session_rejected']);
    await expect(tab.isCookieLoggedOut(idOf(1))).resolves.toBe(true);
    await expect(tab.getCookieToken(idOf(1))).rejects.toMatchObject({ code: 'invalid_session' });
    expect(count('refresh')).toBe(1);
  });

  test('an account the service does not list is invalid_session', async () => {
    const tab = openTab();
    await expect(tab.getCookieToken(idOf(5))).rejects.toMatchObject({ status: 401, code: 'invalid_session' });
  });

  test('without Web Locks every coordinated step fails unsupported_browser', async () => {
    installLocks(undefined);
    const tab = openTab();
    await expect(tab.beginCookieLogin({})).rejects.toMatchObject({ code: 'unsupported_browser', message: 'Please use a browser with Web Locks support.' });
    await expect(tab.listCookieAccounts()).rejects.toMatchObject({ code: 'unsupported_browser' });
  });
});

describe('tokens across tabs', () => {
  const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
  const slowRefresh = (value: () => string) => async () => {
    await sleep(10);
    return { status: 200, body: { access_token: value(), expires_in: 900 } };
  };

  async function startedTabs(n: number) {
    service.accounts = [account(1)];
    const tabs = Array.from({ length: n }, () => openTab());
    for (const tab of tabs) await tab.listCookieAccounts();
    return tabs;
  }

  test.each([
    ['the hand-off arriving at once: one refresh call', 0, true, 1],
    ['the hand-off arriving late, after the refreshing tab would have let the lock go: one refresh call', 40, true, 1],
    ['without BroadcastChannel: one refresh call per tab', 0, false, 2],
  ])('two tabs asking at once, %s', async (_what, delayMs, channel, calls) => {
    hub.delayMs = delayMs;
    if (!channel) installBroadcastChannel(undefined);
    const [a, b] = await startedTabs(2);
    service.refresh = slowRefresh(() => `secret-${count('refresh')}`);
    const ask = (tab: typeof a) => [tab.getCookieToken(idOf(1)), tab.getCookieToken(idOf(1)), tab.getCookieToken(idOf(1))];
    const tokens = await Promise.all([...ask(a), ...ask(b)]);
    expect(count('refresh')).toBe(calls);
    expect(new Set(tokens.slice(0, 3)).size).toBe(1);
    expect(new Set(tokens.slice(3)).size).toBe(1);
    if (calls === 1) {
      expect(new Set(tokens)).toEqual(new Set(['secret-1']));
      expect(b.cachedCookieToken('s1')).toEqual(a.cachedCookieToken('s1'));
    }
    // Tokens cross between tabs in memory only.
    const stored = [...Object.keys(localStorage).map((k) => `${k}=${localStorage.getItem(k)}`), ...Object.keys(sessionStorage)];
    expect(stored.filter((entry) => entry.includes('secret-'))).toEqual([]);
  });

  // What a tab does with a token handed over for session s1 (account 1).
  const handoff = (over: Record<string, unknown> = {}) => ({
    kind: 'token',
    id: 'm1',
    sessionId: 's1',
    accountId: idOf(1),
    value: 'handed',
    expires: Date.now() + 900_000,
    ...over,
  });
  type Tab = ReturnType<typeof openTab>;
  test.each<[string, Record<string, unknown>, ((tab: Tab) => Promise<void>) | undefined, string | undefined]>([
    ['a valid token is cached', {}, undefined, 'handed'],
    ['a token of an account marked logged out is not', {}, (tab) => tab.writeLogoutMarker(idOf(1)), undefined],
    ['a token within 60 s of expiry is not', { expires: Date.now() + 59_000 }, undefined, undefined],
    ['a token named for another account than the session\'s is not', { accountId: idOf(2) }, undefined, undefined],
    ['a message without a token is not', { value: undefined }, undefined, undefined],
    ['an older token than the one held is not', { expires: Date.now() + 100_000 }, async (tab) => void (await tab.getCookieToken(idOf(1))), 'tok'],
  ])('%s', async (_what, over, before, expected) => {
    const [b] = await startedTabs(1);
    await before?.(b);
    const other = new (globalThis.BroadcastChannel as typeof BroadcastChannel)('corvessa_cookie_session');
    other.postMessage(handoff(over));
    await sleep(0);
    await b.withCookieLock('login', () => undefined);
    expect(b.cachedCookieToken('s1')?.value).toBe(expected);
    other.close();
  });

  test('a tab that takes the session lock while a handed-over token is still being checked waits for that check', async () => {
    const [b] = await startedTabs(1);
    let release!: () => void;
    const busy = b.withCookieLock('login', () => new Promise<void>((r) => (release = r)));
    const other = new (globalThis.BroadcastChannel as typeof BroadcastChannel)('corvessa_cookie_session');
    other.postMessage(handoff());
    await sleep(0);
    const token = b.getCookieToken(idOf(1));
    await sleep(5);
    release();
    await busy;
    await expect(token).resolves.toBe('handed');
    expect(count('refresh')).toBe(0);
    other.close();
  });

  test('a token cached from another tab is not used once the account is marked logged out', async () => {
    const [a, b] = await startedTabs(2);
    await a.getCookieToken(idOf(1));
    await b.withCookieLock('login', () => undefined);
    expect(b.cachedCookieToken('s1')?.value).toBe('tok');
    await a.writeLogoutMarker(idOf(1));
    await expect(b.getCookieToken(idOf(1))).rejects.toMatchObject({ code: 'invalid_session' });
    await expect(b.getCookieToken(idOf(1), true)).rejects.toMatchObject({ code: 'invalid_session' });
    expect(count('refresh')).toBe(1);
  });

  test('a forced call never takes the token it already had, but shares one refreshed since it began', async () => {
    const [a, b] = await startedTabs(2);
    service.refresh = slowRefresh(() => `t${count('refresh')}`);
    await expect(a.getCookieToken(idOf(1))).resolves.toBe('t1');
    await b.withCookieLock('login', () => undefined);
    expect(b.cachedCookieToken('s1')?.value).toBe('t1');

    await expect(b.getCookieToken(idOf(1), true)).resolves.toBe('t2');
    expect(count('refresh')).toBe(2);
    await expect(a.getCookieToken(idOf(1))).resolves.toBe('t2');

    const both = await Promise.all([a.getCookieToken(idOf(1), true), b.getCookieToken(idOf(1), true)]);
    expect(both).toEqual(['t3', 't3']);
    expect(count('refresh')).toBe(3);
  });
});

describe('migration from the token path', () => {
  test('removes the token-path data and writes the migration marker', async () => {
    const tab = openTab();
    localStorage.setItem('@@auth0spajs@@::c::a::openid', '{}');
    localStorage.setItem('@@corvessa_sdk_session@@::x', 'y');
    localStorage.setItem('activeAccountToken_abc', 'z');
    localStorage.setItem('encryptionKey', 'k');
    await tab.migrateCookieStorage();
    expect(Object.keys(localStorage).sort()).toEqual(['browserCookieAuthMigration', 'cookieSessionPresent']);
  });

  test('a token-path tab that started since this page loaded makes this page reload once instead', async () => {
    const tab = openTab();
    const reload = jest.fn();
    tab.setPageReloaderForTests(reload);
    localStorage.setItem('browserLegacyAuth', '1:0.5');
    localStorage.setItem('activeAccountToken_abc', 'z');
    await tab.migrateCookieStorage();
    await tab.migrateCookieStorage();
    expect(reload).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem('activeAccountToken_abc')).toBe('z');
  });
});

describe('call failures', () => {
  test.each([
    ['a thrown TypeError', () => Promise.reject(new TypeError('Failed to fetch')), 0, 'auth_network_error'],
    ['a non-JSON 2xx body', async () => ({ status: 200, text: async () => '<html>' }), 200, 'invalid_auth_response'],
    ['a non-JSON error body', async () => ({ status: 502, text: async () => '<html>' }), 502, 'auth_unavailable'],
    ['a body read that fails on a 2xx', async () => ({ status: 200, text: () => Promise.reject(new TypeError('reset')) }), 0, 'auth_network_error'],
    ['an error reply with its code', async () => answer(401, { error: 'invalid_session' }), 401, 'invalid_session'],
    ['an error reply without a code', async () => answer(500, { detail: 'x' }), 500, 'auth_unavailable'],
  ])('%s gives status %d and %s', async (_what, reply, status, code) => {
    const tab = openTab();
    (global.fetch as jest.Mock).mockImplementationOnce(reply);
    const error = (await tab.api.cookieAuth('accounts').catch((e: unknown) => e)) as CookieAuthErrorType;
    expect([error.status, error.code, error.message, error.diagnostics.operation]).toEqual([status, code, code, 'accounts']);
  });

  test('a call past its time-out is auth_timeout', async () => {
    const tab = openTab();
    (global.fetch as jest.Mock).mockImplementationOnce(
      (_url: string, init: RequestInit) => new Promise((_, reject) => init.signal!.addEventListener('abort', () => reject(new Error('aborted')))),
    );
    await expect(tab.api.cookieAuth('accounts', { timeoutMs: 10 })).rejects.toMatchObject({ status: 0, code: 'auth_timeout' });
  });
});
