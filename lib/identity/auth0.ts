import {
  getActiveAccountId,
  getStoredAccounts,
  mostRecentlyUsedAccount,
  removeAccount,
  setActiveAccountId,
  LOGOUT_SOURCES,
  type RefreshFailureSource,
  authFailureContext,
  reportSessionEnd,
} from '@/lib/accounts';
import { isFetchError } from '@/lib/api';
import { ENV } from '@/lib/config';

import { accountIdFor } from './accountId';
import { clearAuth0Cache, discardSDKSession, removeAllSDKSnapshots, saveSDKSession, withSDKSession } from './auth0Session';
import { identityIssuer } from './config';
import { desktopBrowserRedirectUri } from './desktopLogin';
import { decodeJwtPayload } from './encoding';
import { isAddAccountInProgress, setAddAccountInProgress } from './flags';
import { isTokenExpired, readToken, removeToken, storeToken } from './tokenStore';
import { inDesktopShell } from './usesCookieAuth';

// The Auth0 token path, over the SDK's client: the sign-in parameters, and one token getter that prefers the
// stored token, asks the SDK silently inside the right account's snapshot, and ends the session only for failures
// that are not network-like.

export const AUTH0_SCOPES = 'openid profile email offline_access';
export const TOKEN_TIMEOUT_MS = 10000;
export const TOKEN_MARGIN_MS = 60000;

// The part of the SDK client this path uses.
export interface Auth0Client {
  getAccessTokenSilently(options: {
    authorizationParams?: Record<string, string>;
    cacheMode?: 'on' | 'off' | 'cache-only';
    detailedResponse?: boolean;
    timeoutInSeconds?: number;
  }): Promise<string | { access_token: string; expires_in: number }>;
  loginWithRedirect(options: {
    authorizationParams?: Record<string, string>;
    appState?: Record<string, unknown>;
    openUrl?: (url: string) => Promise<void> | void;
  }): Promise<void>;
  handleRedirectCallback?(url?: string): Promise<{ appState?: { returnTo?: string } }>;
  logout(options?: { logoutParams?: { returnTo?: string } }): Promise<void> | void;
}

export function auth0RedirectUri(): string {
  return inDesktopShell() ? desktopBrowserRedirectUri() : `${window.location.origin}/login`;
}

export function baseAuthorizationParams(): Record<string, string> {
  const params: Record<string, string> = { scope: AUTH0_SCOPES };
  if (ENV.auth0Audience) params.audience = ENV.auth0Audience;
  return params;
}

export type Auth0LoginKind = 'login' | 'google' | 'apple' | 'signup';

export interface Auth0LoginOptions {
  returnTo?: string;
  addAccount?: boolean;
  inviteToken?: string;
  loginHint?: string;
}

export function auth0LoginParams(kind: Auth0LoginKind, options: Auth0LoginOptions = {}): Record<string, string> {
  const params: Record<string, string> = { ...baseAuthorizationParams(), redirect_uri: auth0RedirectUri() };
  if (options.addAccount) params.prompt = 'login';
  if (options.loginHint) params.login_hint = options.loginHint;
  if (options.inviteToken) {
    params.prompt = 'login';
    params.invite_token = options.inviteToken;
  }
  if (kind === 'google') params.connection = 'google-oauth2';
  if (kind === 'apple') params.connection = 'apple';
  if (kind === 'signup') {
    params.prompt = 'login';
    params.screen_hint = 'signup';
  }
  return params;
}

export class TokenTimeoutError extends Error {
  constructor() {
    super('Token acquisition timed out after 10s');
    this.name = 'TokenTimeoutError';
  }
}

export function isNetworkTokenFailure(error: unknown): boolean {
  if (error instanceof TokenTimeoutError) return true;
  if (isFetchError(error) && error.isNetworkError) return true;
  const e = (typeof error === 'object' && error !== null ? error : {}) as { type?: unknown; name?: unknown; error?: unknown };
  if (e.type === 'NO_NETWORK' || e.error === 'NO_NETWORK') return true;
  const name = typeof e.name === 'string' ? e.name : '';
  return name.startsWith('a0.network') || name === 'a0.sdk.internal_error.plain';
}

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout>;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new TokenTimeoutError()), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export interface Auth0TokenDeps {
  client: () => Auth0Client;
  /** The signed-in identity's account id while an added sign-in is under way. */
  newAccountId: () => string | undefined;
  isOnline: () => boolean;
  reloadAt: (path: string) => void;
}

function subjectOf(token: string): string | undefined {
  const sub = decodeJwtPayload(token)?.sub;
  return typeof sub === 'string' ? sub : undefined;
}

async function storedUsableToken(accountId: string): Promise<string | undefined> {
  try {
    const record = await readToken(accountId);
    if (!record || isTokenExpired(record, TOKEN_MARGIN_MS)) return undefined;
    const sub = subjectOf(record.accessToken);
    return sub !== undefined && accountIdFor(identityIssuer(), sub) === accountId ? record.accessToken : undefined;
  } catch {
    return undefined;
  }
}

type RefreshSource = Exclude<RefreshFailureSource, typeof LOGOUT_SOURCES.Startup>;

// The session of the active account is over: drop it, and go on with the most recently used other account.
export async function handleTokenFailure(error: unknown, deps: Auth0TokenDeps, source: RefreshSource): Promise<null> {
  if (isNetworkTokenFailure(error) || !deps.isOnline()) return null;
  const active = getActiveAccountId();
  reportSessionEnd(authFailureContext(source, error), active);
  if (active) {
    removeAccount(active);
    removeToken(active);
    await discardSDKSession(active);
  }
  const next = mostRecentlyUsedAccount(getStoredAccounts());
  if (next) {
    setActiveAccountId(next.id);
  } else {
    clearAuth0Cache();
    removeAllSDKSnapshots();
  }
  deps.reloadAt('/');
  return null;
}

export function createAuth0TokenGetter(deps: Auth0TokenDeps) {
  let flight: Promise<string | null> | undefined;

  const acquire = async (force: boolean): Promise<string | null> => {
    const adding = isAddAccountInProgress() ? deps.newAccountId() : undefined;
    const accountId = adding ?? getActiveAccountId();
    if (!force && accountId && !adding) {
      const stored = await storedUsableToken(accountId);
      if (stored) return stored;
    }
    const ask = async () => {
      const reply = await withTimeout(
        deps.client().getAccessTokenSilently({
          authorizationParams: baseAuthorizationParams(),
          cacheMode: force ? 'off' : 'on',
          detailedResponse: true,
        }),
        TOKEN_TIMEOUT_MS,
      );
      const token = typeof reply === 'string' ? reply : reply?.access_token;
      if (!token) {
        if (adding) throw new Error('No token returned for new account');
        return null;
      }
      const expiresIn = typeof reply === 'string' ? undefined : reply.expires_in;
      const sub = subjectOf(token);
      const owner = sub ? accountIdFor(identityIssuer(), sub) : accountId;
      if (owner && expiresIn) await storeToken(owner, { accessToken: token, expiresAt: Date.now() + expiresIn * 1000 });
      return token;
    };
    try {
      return accountId ? await withSDKSession(accountId, ask) : await ask();
    } catch (error) {
      const source: RefreshSource = force ? LOGOUT_SOURCES.ForcedRefresh : inDesktopShell() ? LOGOUT_SOURCES.DesktopRefresh : LOGOUT_SOURCES.WebRefresh;
      return handleTokenFailure(error, deps, source);
    }
  };

  return (force = false): Promise<string | null> => {
    if (force) return acquire(true);
    if (flight) return flight;
    const run = acquire(false);
    flight = run;
    run.finally(() => {
      if (flight === run) flight = undefined;
    });
    return run;
  };
}

export async function startAuth0Login(client: Auth0Client, kind: Auth0LoginKind, options: Auth0LoginOptions, openDesktop?: (url: string) => Promise<string>): Promise<void> {
  const activeId = getActiveAccountId();
  try {
    if (options.addAccount) {
      setAddAccountInProgress(true);
      if (activeId) await saveSDKSession(activeId);
    }
    const appState = options.returnTo ? { returnTo: options.returnTo } : undefined;
    if (openDesktop) {
      let callbackUrl = '';
      await client.loginWithRedirect({
        authorizationParams: auth0LoginParams(kind, options),
        appState,
        openUrl: async (url) => {
          callbackUrl = await openDesktop(url);
        },
      });
      await client.handleRedirectCallback?.(callbackUrl);
      return;
    }
    await client.loginWithRedirect({ authorizationParams: auth0LoginParams(kind, options), appState });
  } catch (error) {
    setAddAccountInProgress(false);
    throw error;
  }
}
