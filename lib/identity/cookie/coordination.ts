import { getStoredAccounts, type StoredAccount } from '@/lib/accounts';
import {
  ACTIVE_ACCOUNT_TOKEN_PREFIX,
  COOKIE_AUTH_MIGRATION,
  COOKIE_LOGIN_OWNER,
  COOKIE_LOGIN_PENDING,
  COOKIE_LOGIN_RESERVATION,
  COOKIE_LOGOUT_PREFIX,
  COOKIE_PREVIOUS_ACCOUNT,
  COOKIE_SESSION_PRESENT,
  ENCRYPTION_KEY,
  LEGACY_AUTH,
  localText,
  setSessionStorageForTests,
} from '@/lib/storage';

import { accountIdFor } from '../accountId';
import { AUTH0_SDK_PREFIX, clearAuth0Cache, removeAllSDKSnapshots } from '../auth0Session';
import { identityIssuer } from '../config';
import { bytesToHex, randomBytes, timeMarker } from '../encoding';
import { lockManager, type LockMode } from '../locks';
import { tabGet, tabSet } from '../tabStorage';

import { cookieAuth, type CookieAccount, type LoginBody } from './api';
import { CookieAuthError, CookieCoordinationError, isTerminalCookieError } from './errors';

// Several tabs share one cookie jar and one local storage. Web Locks serialise account changes, per-session
// refreshes and logouts, and the login reservation; shared "login" locks let ordinary calls run side by side while
// holding them back during another tab's sign-in. Lock nesting order: "account-change", a session id, "login".

export const LOCK_PREFIX = 'corvessa_cookie_session:';
export const TOKEN_CHANNEL = 'corvessa_cookie_session';
export const RESERVATION_KEY = COOKIE_LOGIN_RESERVATION;
export const OWNER_KEY = COOKIE_LOGIN_OWNER;
export const LOGIN_PENDING_KEY = COOKIE_LOGIN_PENDING;
export const PREVIOUS_ACCOUNT_KEY = COOKIE_PREVIOUS_ACCOUNT;
export const MIGRATION_KEY = COOKIE_AUTH_MIGRATION;
export const LEGACY_AUTH_KEY = LEGACY_AUTH;
export const LOGIN_CHANGED_EVENT = 'cookieAuthLoginChanged';
export const SESSION_STARTED_EVENT = 'cookieSessionStarted';
export const RESERVATION_MS = 660000;
export const TOKEN_MARGIN_MS = 60000;
export const RETRY_LOGOUT_TIMEOUT_MS = 2000;
// How long a tab that refreshed keeps the session lock waiting for its hand-off to go out.
export const HANDOFF_WAIT_MS = 250;

export interface Reservation {
  owner: string;
  expires: number;
  logoutMarkers: string[];
}

interface CachedToken {
  value: string;
  expires: number;
}

// In-memory state of this tab.
const tokenCache = new Map<string, CachedToken>();
const pendingRefreshes = new Map<string, { promise: Promise<string>; forced: boolean }>();
let currentAccounts: CookieAccount[] | undefined;
let notRevoked: CookieAccount[] = [];
const markerChecks = new Map<string, boolean>();
let tokenChannel: BroadcastChannel | undefined;
// Checks of tokens handed over by other tabs, per session id, until they are cached or dropped.
const handoffChecks = new Map<string, Promise<void>>();

// Storage helpers ----------------------------------------------------------------------------------------------

const localKeys = () => localText.keys();
const readSession = tabGet;
const writeSession = tabSet;

export function fireLoginChanged(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(LOGIN_CHANGED_EVENT));
}

export function setCookieSessionPresent(): void {
  localText.set(COOKIE_SESSION_PRESENT, timeMarker());
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(SESSION_STARTED_EVENT));
}

export function cookieAccountId(account: Pick<CookieAccount, 'account_id'>): string {
  return accountIdFor(identityIssuer(), account.account_id);
}

// Locks --------------------------------------------------------------------------------------------------------

function locks(): LockManager {
  const manager = lockManager();
  if (!manager) throw new CookieCoordinationError('unsupported_browser');
  return manager;
}

export function withCookieLock<T>(name: string, fn: () => Promise<T> | T, mode: LockMode = 'exclusive'): Promise<T> {
  let manager: LockManager;
  try {
    manager = locks();
  } catch (error) {
    return Promise.reject(error);
  }
  return manager.request(LOCK_PREFIX + name, { mode }, async () => fn()) as Promise<T>;
}

// Reservation --------------------------------------------------------------------------------------------------

export function readReservation(): Reservation | undefined {
  const raw = localText.get(RESERVATION_KEY);
  if (raw === null) return undefined;
  try {
    const value = JSON.parse(raw) as Partial<Reservation>;
    if (typeof value.owner !== 'string' || typeof value.expires !== 'number') return undefined;
    return { owner: value.owner, expires: value.expires, logoutMarkers: Array.isArray(value.logoutMarkers) ? value.logoutMarkers : [] };
  } catch {
    return undefined;
  }
}

const isActive = (r: Reservation | undefined): r is Reservation => r !== undefined && r.expires > Date.now();

function waitForReservationChange(expires: number): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      window.removeEventListener('storage', onStorage);
      window.removeEventListener(LOGIN_CHANGED_EVENT, done);
      resolve();
    };
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === RESERVATION_KEY) done();
    };
    const timer = setTimeout(done, Math.max(0, expires - Date.now()) + 5);
    window.addEventListener('storage', onStorage);
    window.addEventListener(LOGIN_CHANGED_EVENT, done);
  });
}

// No tab talks to the service while another tab's sign-in is in flight.
export async function whenNoReservation<T>(action: () => Promise<T>): Promise<T> {
  for (;;) {
    const outcome = await withCookieLock(
      'login',
      async () => {
        const reservation = readReservation();
        if (isActive(reservation) && reservation.owner !== readSession(OWNER_KEY)) return { wait: reservation.expires };
        return { value: await action() };
      },
      'shared',
    );
    if ('value' in outcome) return outcome.value as T;
    await waitForReservationChange(outcome.wait);
  }
}

// Logout markers -----------------------------------------------------------------------------------------------

async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return bytesToHex(new Uint8Array(digest));
}

export function markerValue(markerKey: string, accountId: string): Promise<string> {
  return sha256Hex(`${markerKey}\u0000${accountId}`);
}

export function markerKeys(): string[] {
  return localKeys().filter((k) => k.startsWith(COOKIE_LOGOUT_PREFIX));
}

async function markerMatches(key: string, accountId: string): Promise<boolean> {
  const value = localText.get(key);
  if (value === null) return false;
  const cacheKey = `${key}\n${value}\n${accountId}`;
  const hit = markerChecks.get(cacheKey);
  if (hit !== undefined) return hit;
  const matches = (await markerValue(key, accountId)) === value;
  markerChecks.set(cacheKey, matches);
  return matches;
}

async function matchingMarkers(accountId: string, among: string[] = markerKeys()): Promise<string[]> {
  const found: string[] = [];
  for (const key of among) if (await markerMatches(key, accountId)) found.push(key);
  return found;
}

export async function isCookieLoggedOut(accountId: string): Promise<boolean> {
  return (await matchingMarkers(accountId)).length > 0;
}

export async function clearLogoutMarkers(accountId: string, among?: string[]): Promise<void> {
  for (const key of await matchingMarkers(accountId, among)) localText.remove(key);
}

export function writeLogoutMarker(accountId: string): Promise<void> {
  return withCookieLock('login', async () => {
    setCookieSessionPresent();
    await clearLogoutMarkers(accountId);
    const key = COOKIE_LOGOUT_PREFIX + bytesToHex(randomBytes(16));
    localText.set(key, await markerValue(key, accountId));
  });
}

// Sign-in ------------------------------------------------------------------------------------------------------

export async function beginCookieLogin(body: LoginBody): Promise<{ authorization_url: string }> {
  await finishCookieLogin();
  return withCookieLock('account-change', () =>
    withCookieLock('login', async () => {
      const existing = readReservation();
      if (isActive(existing) && existing.owner !== readSession(OWNER_KEY)) throw new CookieCoordinationError('login_in_progress');
      const owner = timeMarker();
      const reservation: Reservation = { owner, expires: Date.now() + RESERVATION_MS, logoutMarkers: markerKeys() };
      localText.set(RESERVATION_KEY, JSON.stringify(reservation));
      writeSession(OWNER_KEY, owner);
      setCookieSessionPresent();
      try {
        return await cookieAuth<{ authorization_url: string }>('login', { body });
      } catch (error) {
        localText.remove(RESERVATION_KEY);
        writeSession(OWNER_KEY, null);
        fireLoginChanged();
        throw error;
      }
    }),
  );
}

export async function finishCookieLogin(sessionId?: string): Promise<void> {
  if (typeof window !== 'undefined' && window.opener) {
    writeSession(OWNER_KEY, null);
    try {
      window.opener = null;
    } catch {
      // read-only in some browsers
    }
  }
  const owner = readSession(OWNER_KEY);
  try {
    await withCookieLock('login', async () => {
      const reservation = readReservation();
      if (!owner || reservation?.owner !== owner) return;
      try {
        const recorded = reservation.logoutMarkers.filter((k) => localText.get(k) !== null);
        if (sessionId && recorded.length > 0) {
          const { accounts } = await cookieAuth<{ accounts: CookieAccount[] }>('accounts');
          const account = accounts.find((a) => a.session_id === sessionId);
          // Signing in again undoes an earlier logout of that account on this device.
          if (account) await clearLogoutMarkers(cookieAccountId(account), recorded);
        }
      } finally {
        localText.remove(RESERVATION_KEY);
      }
    });
  } finally {
    writeSession(OWNER_KEY, null);
    fireLoginChanged();
  }
}

export function cancelCookieLogin(owner: string): Promise<void> {
  return withCookieLock('login', () => {
    if (readReservation()?.owner === owner) localText.remove(RESERVATION_KEY);
    fireLoginChanged();
  });
}

export type ReservationView = Pick<Reservation, 'owner' | 'expires'> | null;

export function watchCookieLogin(callback: (reservation: ReservationView) => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const check = () => {
    if (timer) clearTimeout(timer);
    timer = undefined;
    const reservation = readReservation();
    const foreign = isActive(reservation) && reservation.owner !== readSession(OWNER_KEY);
    callback(foreign ? { owner: reservation.owner, expires: reservation.expires } : null);
    if (foreign) timer = setTimeout(check, reservation.expires - Date.now() + 5);
  };
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === RESERVATION_KEY) check();
  };
  window.addEventListener('storage', onStorage);
  window.addEventListener(LOGIN_CHANGED_EVENT, check);
  window.addEventListener('focus', check);
  check();
  return () => {
    if (timer) clearTimeout(timer);
    window.removeEventListener('storage', onStorage);
    window.removeEventListener(LOGIN_CHANGED_EVENT, check);
    window.removeEventListener('focus', check);
  };
}

// Migration from the token path --------------------------------------------------------------------------------

let reloadPage: () => void = () => window.location.reload();
let legacyAtLoad: string | null | undefined;
let reloadedForMigration = false;

function legacyMarkerAtLoad(): string | null {
  if (legacyAtLoad === undefined) legacyAtLoad = localText.get(LEGACY_AUTH_KEY);
  return legacyAtLoad;
}
try {
  legacyMarkerAtLoad();
} catch {
  // storage unavailable
}

function removeTokenPathData(): void {
  clearAuth0Cache();
  removeAllSDKSnapshots();
  localText.removeWhere((key) => key.startsWith(ACTIVE_ACCOUNT_TOKEN_PREFIX));
  localText.remove(ENCRYPTION_KEY);
}

export function migrateCookieStorage(): Promise<void> {
  return withCookieLock('login', () => {
    if (localText.get(LEGACY_AUTH_KEY) !== legacyMarkerAtLoad()) {
      if (!reloadedForMigration) {
        reloadedForMigration = true;
        tokenCache.clear();
        reloadPage();
      }
      return;
    }
    setCookieSessionPresent();
    removeTokenPathData();
    localText.set(MIGRATION_KEY, timeMarker());
  });
}

export function watchCookieMigration(): () => void {
  openTokenChannel();
  const onStorage = (event: StorageEvent) => {
    if (event.key === null) {
      tokenCache.clear();
      return;
    }
    if (event.key === LEGACY_AUTH_KEY && event.newValue !== null) {
      reloadPage();
    } else if (event.newValue !== null && (event.key.startsWith(AUTH0_SDK_PREFIX) || event.key.startsWith(ACTIVE_ACCOUNT_TOKEN_PREFIX))) {
      localText.remove(event.key);
    } else if (event.key.startsWith(COOKIE_LOGOUT_PREFIX)) {
      tokenCache.clear();
    }
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}

// Accounts -----------------------------------------------------------------------------------------------------

export function getCookieAccounts(): CookieAccount[] {
  return currentAccounts ?? [];
}

export async function listCookieAccounts(
  sessionId?: string,
  callback?: (accounts: CookieAccount[]) => void,
  timeoutMs?: number,
): Promise<CookieAccount[]> {
  openTokenChannel();
  return withCookieLock('account-change', async () => {
    const presentBefore = localText.get(COOKIE_SESSION_PRESENT);
    const noted = markerKeys();
    const { accounts } = await whenNoReservation(() => cookieAuth<{ accounts: CookieAccount[] }>('accounts', { timeoutMs }));
    const list = Array.isArray(accounts) ? accounts : [];

    const unchanged = await withCookieLock('login', async () => {
      const reservation = readReservation();
      if (reservation && !isActive(reservation)) {
        localText.remove(RESERVATION_KEY);
        fireLoginChanged();
      }
      const same = localText.get(COOKIE_SESSION_PRESENT) === presentBefore;
      if (!readReservation() && same) {
        const ids = list.map(cookieAccountId);
        for (const key of noted) {
          let matchesAny = false;
          for (const id of ids) if (await markerMatches(key, id)) matchesAny = true;
          if (!matchesAny) localText.remove(key);
        }
      }
      return same;
    });
    if (unchanged) {
      if (list.length > 0) setCookieSessionPresent();
      else localText.remove(COOKIE_SESSION_PRESENT);
    }

    if (sessionId) tokenCache.delete(sessionId);
    const current: CookieAccount[] = [];
    const hidden: CookieAccount[] = [];
    for (const account of list) {
      if (await isCookieLoggedOut(cookieAccountId(account))) {
        hidden.push(account);
        tokenCache.delete(account.session_id);
      } else {
        current.push(account);
      }
    }
    currentAccounts = current;
    notRevoked = hidden;
    callback?.(current);
    return current;
  });
}

async function findCookieAccount(accountId: string): Promise<CookieAccount | undefined> {
  const inList = getCookieAccounts().find((a) => cookieAccountId(a) === accountId);
  if (inList) return inList;
  const listed = await listCookieAccounts();
  return listed.find((a) => cookieAccountId(a) === accountId);
}

function invalidSession(): CookieAuthError {
  return new CookieAuthError(401, 'invalid_session', { operation: 'refresh', elapsedMs: 0, failedAt: Date.now() });
}

// Token hand-off ----------------------------------------------------------------------------------------------
// A tab that refreshed a session's token passes it to the other tabs of this origin in memory (tokens never go to
// storage), so a tab that was waiting for the session's lock finds it in its cache and makes no call of its own.

interface TokenHandoff {
  kind: 'token';
  id: string;
  sessionId: string;
  accountId: string;
  value: string;
  expires: number;
}

function isTokenHandoff(data: unknown): data is TokenHandoff {
  const m = data as Partial<TokenHandoff> | null;
  return (
    typeof m === 'object' &&
    m !== null &&
    m.kind === 'token' &&
    typeof m.id === 'string' &&
    typeof m.sessionId === 'string' &&
    m.sessionId !== '' &&
    typeof m.accountId === 'string' &&
    typeof m.value === 'string' &&
    m.value !== '' &&
    typeof m.expires === 'number' &&
    Number.isFinite(m.expires)
  );
}

function openTokenChannel(): BroadcastChannel | undefined {
  if (tokenChannel || typeof BroadcastChannel === 'undefined') return tokenChannel;
  try {
    tokenChannel = new BroadcastChannel(TOKEN_CHANNEL);
  } catch {
    return undefined;
  }
  tokenChannel.onmessage = (event: MessageEvent) => receiveToken(event.data);
  return tokenChannel;
}

function receiveToken(data: unknown): void {
  if (!isTokenHandoff(data)) return;
  const { sessionId, accountId, value, expires } = data;
  const known = currentAccounts?.find((a) => a.session_id === sessionId);
  if (known && cookieAccountId(known) !== accountId) return;
  const previous = handoffChecks.get(sessionId) ?? Promise.resolve();
  // Under "login", like the refreshing tab's own caching: a token of an account marked logged out is never cached.
  const check = previous
    .then(() =>
      withCookieLock('login', async () => {
        if (expires <= Date.now() + TOKEN_MARGIN_MS) return;
        if (await isCookieLoggedOut(accountId)) return;
        const held = tokenCache.get(sessionId);
        if (held && held.expires > expires) return;
        tokenCache.set(sessionId, { value, expires });
      }),
    )
    .catch(() => undefined);
  handoffChecks.set(sessionId, check);
  void check.then(() => {
    if (handoffChecks.get(sessionId) === check) handoffChecks.delete(sessionId);
  });
}

// Resolves once the message has reached this origin's channels (seen on a second channel of this tab), or after
// HANDOFF_WAIT_MS: the caller keeps the session lock until then, so the next holder has the token when it gets it.
function handOverToken(sessionId: string, accountId: string, token: CachedToken): Promise<void> {
  const out = openTokenChannel();
  if (!out) return Promise.resolve();
  const message: TokenHandoff = { kind: 'token', id: bytesToHex(randomBytes(8)), sessionId, accountId, value: token.value, expires: token.expires };
  return new Promise((resolve) => {
    let echo: BroadcastChannel | undefined;
    const done = () => {
      clearTimeout(timer);
      echo?.close();
      resolve();
    };
    const timer = setTimeout(done, HANDOFF_WAIT_MS);
    try {
      echo = new BroadcastChannel(TOKEN_CHANNEL);
      echo.onmessage = (event: MessageEvent) => {
        if ((event.data as Partial<TokenHandoff> | null)?.id === message.id) done();
      };
      out.postMessage(message);
    } catch {
      done();
    }
  });
}

// Tokens -------------------------------------------------------------------------------------------------------

export async function getCookieToken(accountId: string, force = false): Promise<string> {
  openTokenChannel();
  const account = await findCookieAccount(accountId);
  if (!account) throw invalidSession();
  const sessionId = account.session_id;
  const pending = pendingRefreshes.get(sessionId);
  if (pending && (!force || pending.forced)) return pending.promise;

  const cached = tokenCache.get(sessionId);
  if (!force && cached && cached.expires > Date.now() + TOKEN_MARGIN_MS) {
    if (await isCookieLoggedOut(accountId)) throw invalidSession();
    return cached.value;
  }

  const entry = { forced: force, promise: undefined as unknown as Promise<string> };
  entry.promise = withCookieLock(sessionId, async () => {
    await handoffChecks.get(sessionId);
    if (await isCookieLoggedOut(accountId)) throw invalidSession();
    const again = tokenCache.get(sessionId);
    // A forced call distrusts the token it saw, not one obtained since (here or handed over by another tab).
    if (again && again.expires > Date.now() + TOKEN_MARGIN_MS && (!force || again !== cached)) return again.value;
    const started = Date.now();
    let reply: { access_token: string; expires_in: number };
    try {
      reply = await whenNoReservation(() => cookieAuth<{ access_token: string; expires_in: number }>('refresh', { body: {}, sessionId }));
    } catch (error) {
      if (isTerminalCookieError(error)) {
        tokenCache.delete(sessionId);
        await writeLogoutMarker(accountId);
      }
      throw error;
    }
    const fresh = await withCookieLock('login', async () => {
      if (await isCookieLoggedOut(accountId)) throw invalidSession();
      const token = { value: reply.access_token, expires: started + reply.expires_in * 1000 };
      tokenCache.set(sessionId, token);
      return token;
    });
    await handOverToken(sessionId, accountId, fresh);
    return fresh.value;
  }).finally(() => {
    if (pendingRefreshes.get(sessionId) === entry) pendingRefreshes.delete(sessionId);
  });
  pendingRefreshes.set(sessionId, entry);
  return entry.promise;
}

// Logout -------------------------------------------------------------------------------------------------------

export function logoutCookieAccount(accountId: string, onDone?: (revoked: boolean) => void): Promise<boolean> {
  return withCookieLock('account-change', async () => {
    let revoked = false;
    try {
      await writeLogoutMarker(accountId);
      const inList = getCookieAccounts().find((a) => cookieAccountId(a) === accountId);
      let account = inList;
      if (!account) {
        const { accounts } = await whenNoReservation(() => cookieAuth<{ accounts: CookieAccount[] }>('accounts'));
        account = accounts.find((a) => cookieAccountId(a) === accountId);
      }
      if (!account) {
        await withCookieLock('login', () => clearLogoutMarkers(accountId));
        return false;
      }
      const sessionId = account.session_id;
      tokenCache.delete(sessionId);
      const reply = await withCookieLock(sessionId, () =>
        whenNoReservation(() => cookieAuth<{ revoked?: boolean }>('logout', { body: {}, sessionId })),
      );
      await withCookieLock('login', () => clearLogoutMarkers(accountId));
      revoked = reply?.revoked === true;
      return revoked;
    } catch {
      // the marker stays: the account is hidden and the logout is retried on the next start
      return false;
    } finally {
      if (currentAccounts) currentAccounts = currentAccounts.filter((a) => cookieAccountId(a) !== accountId);
      onDone?.(revoked);
    }
  });
}

let retrying: Promise<void> | undefined;

export function retryCookieLogouts(): Promise<void> {
  if (retrying) return retrying;
  const run = (async () => {
    let ran = false;
    for (const account of [...notRevoked]) {
      const id = cookieAccountId(account);
      try {
        await withCookieLock('account-change', () =>
          withCookieLock(account.session_id, () =>
            whenNoReservation(async () => {
              if (!(await isCookieLoggedOut(id))) return;
              ran = true;
              await cookieAuth('logout', { body: {}, sessionId: account.session_id, timeoutMs: RETRY_LOGOUT_TIMEOUT_MS });
              await clearLogoutMarkers(id);
            }),
          ),
        );
      } catch {
        // retried on the next start
      }
    }
    if (ran) await listCookieAccounts(undefined, undefined, RETRY_LOGOUT_TIMEOUT_MS).catch(() => undefined);
  })();
  retrying = run;
  run.finally(() => {
    if (retrying === run) retrying = undefined;
  });
  return run;
}

export function updateCookieProfile(accountId: string, fn: (account: StoredAccount) => void | Promise<void>): Promise<boolean> {
  return withCookieLock('account-change', async () => {
    const account = getStoredAccounts().find((a) => a.id === accountId);
    if (!account?.cookieBacked || (await isCookieLoggedOut(accountId))) return false;
    await fn(account);
    return true;
  });
}

export function cookieAccountToStored(account: CookieAccount, existing?: StoredAccount): StoredAccount {
  return {
    ...existing,
    id: cookieAccountId(account),
    cookieBacked: true,
    user: {
      sub: account.account_id,
      name: account.name,
      email: account.email,
      emailVerified: account.email_verified,
      picture: account.picture,
    },
    lastUsed: existing?.lastUsed ?? 0,
  };
}


// Test hooks ---------------------------------------------------------------------------------------------------

export function setPageReloaderForTests(reload: () => void): void {
  reloadPage = reload;
}

export function setTabStorageForTests(storage: Storage): void {
  setSessionStorageForTests(storage);
}

export function resetCookieStateForTests(): void {
  tokenCache.clear();
  pendingRefreshes.clear();
  currentAccounts = undefined;
  notRevoked = [];
  markerChecks.clear();
  retrying = undefined;
  legacyAtLoad = undefined;
  reloadedForMigration = false;
  tokenChannel?.close();
  tokenChannel = undefined;
  handoffChecks.clear();
}

export function cachedCookieToken(sessionId: string): CachedToken | undefined {
  return tokenCache.get(sessionId);
}
