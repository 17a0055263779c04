import { ENV } from '@/lib/config';
import { versionedPath } from '@/lib/api';

import { accountIdFor } from './accountId';
import { getIdentityConfiguration, identityGeneration, identityIssuer, sameIdentityProvider, workosApiOrigin, type IdentityConfiguration } from './config';
import { desktopAuthCallbackUri, desktopBrowserRedirectUri, openDesktopBrowserLogin } from './desktopLogin';
import { bytesToBase64Url, decodeJwtPayload, randomBytes } from './encoding';
import { readToken, removeToken, storeToken, type TokenRecord } from './tokenStore';

// The WorkOS token path of the desktop shell: our own authorization-code flow with PKCE, then per-account tokens
// refreshed ahead of expiry. Refresh tokens rotate, so a refresh keeps its result only while the stored refresh
// token is still the one it used.

export const EXCHANGE_TIMEOUT_MS = 10000;
export const REFRESH_AHEAD_MS = 30000;
export const LOGOUT_TIMEOUT_MS = 5000;
const REJECTING_CODES = new Set(['invalid_grant', 'invalid_credentials', 'authentication_error', 'session_expired', 'session_revoked']);

export class WorkOSExchangeError extends Error {
  rejected: boolean;
  /** The reply's `error` (or `code`) when WorkOS gave one; sign-in telemetry classifies the failure by it. */
  code?: string;
  constructor(rejected: boolean, code?: string) {
    super(rejected ? 'WorkOS session ended' : 'WorkOS sign-in is temporarily unavailable');
    this.name = 'WorkOSExchangeError';
    this.rejected = rejected;
    if (code !== undefined) this.code = code;
  }
}

const rejected = () => new WorkOSExchangeError(true);
const temporary = () => new WorkOSExchangeError(false);

// PKCE ---------------------------------------------------------------------------------------------------------

export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return bytesToBase64Url(new Uint8Array(digest));
}

export interface PkcePair {
  state: string;
  verifier: string;
  challenge: string;
}

export async function createPkce(): Promise<PkcePair> {
  const state = bytesToBase64Url(randomBytes(32));
  const verifier = bytesToBase64Url(randomBytes(32));
  return { state, verifier, challenge: await pkceChallenge(verifier) };
}

export type WorkOSLoginProvider = 'authkit' | 'GoogleOAuth' | 'AppleOAuth';

export interface WorkOSLoginOptions {
  provider?: WorkOSLoginProvider;
  signup?: boolean;
  loginHint?: string;
}

export function buildAuthorizeUrl(clientId: string, pkce: PkcePair, options: WorkOSLoginOptions = {}): string {
  const url = new URL(`${workosApiOrigin()}/user_management/authorize`);
  const q = url.searchParams;
  q.set('client_id', clientId);
  q.set('provider', options.provider ?? 'authkit');
  q.set('redirect_uri', desktopBrowserRedirectUri());
  q.set('response_type', 'code');
  q.set('state', pkce.state);
  q.set('code_challenge', pkce.challenge);
  q.set('code_challenge_method', 'S256');
  q.set('prompt', 'login');
  if (options.signup) q.set('screen_hint', 'sign-up');
  if (options.loginHint) q.set('login_hint', options.loginHint);
  return url.toString();
}

// The callback must be our own callback URI and nothing more: one state (ours), one non-empty code, no error.
export function codeFromCallback(callbackUrl: string, expectedState: string, callbackUri = desktopAuthCallbackUri()): string {
  const fail = () => new Error('Sign-in did not complete');
  let url: URL;
  let expected: URL;
  try {
    url = new URL(callbackUrl);
    expected = new URL(callbackUri);
  } catch {
    throw fail();
  }
  if (url.protocol !== expected.protocol || url.host !== expected.host || url.pathname !== expected.pathname) throw fail();
  if (url.username || url.password || url.hash || callbackUrl.includes('#')) throw fail();
  const states = url.searchParams.getAll('state');
  const codes = url.searchParams.getAll('code');
  if (states.length !== 1 || states[0] !== expectedState) throw fail();
  if (codes.length !== 1 || codes[0] === '') throw fail();
  if (url.searchParams.has('error')) throw fail();
  return codes[0];
}

// Exchange -----------------------------------------------------------------------------------------------------

export interface WorkOSClaims {
  iss: string;
  sub: string;
  sid: string;
  exp: number;
  client_id: string;
  [key: string]: unknown;
}

export interface WorkOSExchangeResult {
  record: TokenRecord;
  claims: WorkOSClaims;
  user?: Record<string, unknown>;
}

export function checkTokenReply(reply: unknown, config: IdentityConfiguration): WorkOSExchangeResult {
  const body = (typeof reply === 'object' && reply !== null ? reply : {}) as Record<string, unknown>;
  const { access_token: accessToken, refresh_token: refreshToken } = body;
  if (typeof accessToken !== 'string' || typeof refreshToken !== 'string' || refreshToken === '') throw temporary();
  const claims = decodeJwtPayload(accessToken);
  if (!claims) throw temporary();
  const { client_id: clientId, iss, sub, sid, exp } = claims;
  const valid =
    clientId === config.workosClientId &&
    iss === identityIssuer(config) &&
    typeof sub === 'string' &&
    sub.startsWith('user_') &&
    typeof sid === 'string' &&
    sid !== '' &&
    typeof exp === 'number' &&
    Number.isFinite(exp) &&
    exp * 1000 > Date.now();
  if (!valid) throw temporary();
  const user = typeof body.user === 'object' && body.user !== null ? (body.user as Record<string, unknown>) : undefined;
  return { record: { accessToken, refreshToken, expiresAt: (exp as number) * 1000 }, claims: claims as WorkOSClaims, user };
}

async function postAuthenticate(body: Record<string, string>, config: IdentityConfiguration): Promise<WorkOSExchangeResult> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), EXCHANGE_TIMEOUT_MS);
  let response: Response;
  let reply: unknown;
  try {
    response = await fetch(`${workosApiOrigin()}/user_management/authenticate`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
      signal: controller.signal,
    });
    reply = await response.json().catch(() => undefined);
  } catch {
    throw temporary();
  } finally {
    clearTimeout(timer);
  }
  if (response.status < 200 || response.status > 299) {
    const { error, code } = (typeof reply === 'object' && reply !== null ? reply : {}) as { error?: unknown; code?: unknown };
    const terminal =
      response.status >= 400 && response.status <= 499 && (REJECTING_CODES.has(String(error)) || REJECTING_CODES.has(String(code)));
    const given = typeof error === 'string' ? error : typeof code === 'string' ? code : undefined;
    throw new WorkOSExchangeError(terminal, given);
  }
  return checkTokenReply(reply, config);
}

export interface WorkOSUser {
  sub: string;
  email?: string;
  emailVerified?: boolean;
  externalId?: string;
  name?: string;
}

function userFrom(claims: WorkOSClaims, user: Record<string, unknown> | undefined): WorkOSUser {
  const first = typeof user?.first_name === 'string' ? user.first_name : '';
  const last = typeof user?.last_name === 'string' ? user.last_name : '';
  return {
    sub: claims.sub,
    email: typeof user?.email === 'string' ? user.email : undefined,
    emailVerified: typeof user?.email_verified === 'boolean' ? user.email_verified : undefined,
    externalId: typeof user?.external_id === 'string' ? user.external_id : undefined,
    name: [first, last].filter(Boolean).join(' ') || undefined,
  };
}

export async function loginWorkOS(options: WorkOSLoginOptions = {}): Promise<{ accountId: string; user: WorkOSUser }> {
  const config = getIdentityConfiguration();
  if (config.provider !== 'workos' || !config.workosClientId) throw new Error('WorkOS is not configured');
  const generation = identityGeneration();
  const pkce = await createPkce();
  const callback = await openDesktopBrowserLogin(buildAuthorizeUrl(config.workosClientId, pkce, options));
  const code = codeFromCallback(callback, pkce.state);
  const result = await postAuthenticate(
    { client_id: config.workosClientId, grant_type: 'authorization_code', code, code_verifier: pkce.verifier },
    config,
  );
  if (identityGeneration() !== generation || !sameIdentityProvider(getIdentityConfiguration(), config)) {
    throw new Error('Sign-in provider changed');
  }
  const accountId = accountIdFor(result.claims.iss, result.claims.sub);
  await enqueue(accountId, () => storeToken(accountId, result.record));
  return { accountId, user: userFrom(result.claims, result.user) };
}

// Per-account tokens -------------------------------------------------------------------------------------------

const writeQueues = new Map<string, Promise<unknown>>();
const sessionGenerations = new Map<string, number>();
const pending = new Map<string, { promise: Promise<TokenRecord>; forced: boolean }>();

export function workosSessionGeneration(accountId: string): number {
  return sessionGenerations.get(accountId) ?? 0;
}

function bumpSession(accountId: string): void {
  sessionGenerations.set(accountId, workosSessionGeneration(accountId) + 1);
  pending.delete(accountId);
}

function enqueue<T>(accountId: string, task: () => Promise<T> | T): Promise<T> {
  const previous = writeQueues.get(accountId) ?? Promise.resolve();
  const run = previous.catch(() => undefined).then(task);
  const tail = run.catch(() => undefined);
  writeQueues.set(accountId, tail);
  tail.then(() => {
    if (writeQueues.get(accountId) === tail) writeQueues.delete(accountId);
  });
  return run;
}

function claimsOf(record: TokenRecord): Record<string, unknown> | undefined {
  return decodeJwtPayload(record.accessToken);
}

function tokenAccountId(record: TokenRecord): string | undefined {
  const claims = claimsOf(record);
  return typeof claims?.iss === 'string' && typeof claims.sub === 'string' ? accountIdFor(claims.iss, claims.sub) : undefined;
}

async function readStored(accountId: string): Promise<TokenRecord | undefined> {
  try {
    return await readToken(accountId);
  } catch {
    return undefined;
  }
}

async function refreshRecord(accountId: string, stored: TokenRecord, config: IdentityConfiguration): Promise<TokenRecord> {
  const result = await postAuthenticate(
    { client_id: config.workosClientId ?? '', grant_type: 'refresh_token', refresh_token: stored.refreshToken ?? '' },
    config,
  );
  if (result.claims.sub !== claimsOf(stored)?.sub) throw temporary();
  if (!sameIdentityProvider(getIdentityConfiguration(), config)) throw temporary();
  return result.record;
}

async function tokenFlight(accountId: string, entry: { forced: boolean }): Promise<TokenRecord> {
  const config = getIdentityConfiguration();
  if (config.provider !== 'workos') throw rejected();
  const generation = identityGeneration();
  const session = workosSessionGeneration(accountId);
  await (writeQueues.get(accountId) ?? Promise.resolve());
  const stored = await readStored(accountId);
  if (identityGeneration() !== generation || workosSessionGeneration(accountId) !== session) throw temporary();
  if (!stored?.refreshToken || tokenAccountId(stored) !== accountId) throw rejected();
  if (!entry.forced && stored.expiresAt > Date.now() + REFRESH_AHEAD_MS) return stored;

  const fresh = await refreshRecord(accountId, stored, config);
  return enqueue(accountId, async () => {
    const now = await readStored(accountId);
    const unchanged =
      identityGeneration() === generation && workosSessionGeneration(accountId) === session && now?.refreshToken === stored.refreshToken;
    if (!unchanged) throw temporary();
    await storeToken(accountId, fresh);
    return fresh;
  });
}

export function getWorkOSToken(accountId: string, force = false): Promise<TokenRecord> {
  const existing = pending.get(accountId);
  if (existing) {
    if (force) existing.forced = true;
    return existing.promise;
  }
  const entry = { forced: force, promise: undefined as unknown as Promise<TokenRecord> };
  entry.promise = tokenFlight(accountId, entry).finally(() => {
    if (pending.get(accountId) === entry) pending.delete(accountId);
  });
  pending.set(accountId, entry);
  return entry.promise;
}

export function clearWorkOSCredentials(accountIds: Iterable<string>): Promise<void> {
  const ids = new Set([...accountIds, ...pending.keys(), ...writeQueues.keys()]);
  return Promise.all(
    [...ids].map((id) => {
      bumpSession(id);
      return enqueue(id, () => removeToken(id));
    }),
  ).then(() => undefined);
}

export async function removeWorkOSSession(accountId: string): Promise<void> {
  bumpSession(accountId);
  const session = workosSessionGeneration(accountId);
  const config = getIdentityConfiguration();
  const record = await enqueue(accountId, async () => {
    if (workosSessionGeneration(accountId) !== session) return undefined;
    const stored = await readStored(accountId);
    removeToken(accountId);
    return stored;
  }).catch(() => undefined);
  if (!record || tokenAccountId(record) !== accountId) return;
  try {
    let token = record;
    if (token.expiresAt <= Date.now() + REFRESH_AHEAD_MS && config.provider === 'workos') {
      const fresh = await refreshRecord(accountId, token, config);
      if (claimsOf(fresh)?.sid !== claimsOf(token)?.sid) return;
      token = fresh;
    }
    const base = ENV.apiUrl.endsWith('/') ? ENV.apiUrl.slice(0, -1) : ENV.apiUrl;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), LOGOUT_TIMEOUT_MS);
    try {
      await fetch(base + versionedPath('/api/auth-sessions/logout'), {
        method: 'POST',
        headers: { Authorization: `Bearer ${token.accessToken}` },
        signal: controller.signal,
      });
    } finally {
      clearTimeout(timer);
    }
  } catch {
    // best effort: the local session is gone either way
  }
}

export function resetWorkOSForTests(): void {
  writeQueues.clear();
  sessionGenerations.clear();
  pending.clear();
}
