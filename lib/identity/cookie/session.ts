import {
  apiFetch,
  isFetchError,
  setAccountStateHandler,
  setForceRefreshTokenHandler,
  setLogoutHandler,
  setTokenGetter,
  versionedPath,
} from '@/lib/api';
import {
  getActiveAccountId,
  getStoredAccounts,
  saveAccounts,
  setActiveAccountId,
  upsertAccount,
  logoutRequest,
  type LogoutRequest,
  type StoredAccount,
} from '@/lib/accounts';
import { clearSharedStoresOnLogout, UserStore, WelcomeConfettiPendingStore } from '@/lib/storage';
import { t } from '@/lib/i18n';

import { setAddAccountInProgress, setJustLoggedIn } from '../flags';
import { safeReturnTo } from '../returnTo';
import { tabGet, tabSet } from '../tabStorage';
import { accountStateOf, type PostInitOutcome, type ServiceUser } from '../postInitAuth';
import { hasWebLocks } from '../locks';

import type { CookieAccount, LoginBody } from './api';
import {
  beginCookieLogin,
  cookieAccountId,
  cookieAccountToStored,
  finishCookieLogin,
  getCookieAccounts,
  getCookieToken,
  isCookieLoggedOut,
  listCookieAccounts,
  LOGIN_PENDING_KEY,
  logoutCookieAccount,
  migrateCookieStorage,
  PREVIOUS_ACCOUNT_KEY,
  updateCookieProfile,
  watchCookieMigration,
} from './coordination';
import { CookieCoordinationError, isTerminalCookieError, isTransientAuthError } from './errors';

// The cookie path's session, as plain steps: the provider start (what the page came back with, which account is
// in force) and the session's initialisation (token, user upsert, account record). The React provider drives
// these and renders what they decide.

export const MAX_PROFILES = 3;
export const SESSION_GONE_MESSAGE = 'The sign-in session is no longer available. Please sign in again.';
export const NO_PROFILE_MESSAGE = 'The server did not return a user profile.';

export interface PageLocation {
  pathname: string;
  search: string;
  hash: string;
}

export interface CookieNotice {
  text: string;
  detail?: string;
}

export interface CookieStart {
  account?: CookieAccount;
  error?: unknown;
  returnRoute: string;
  notice?: CookieNotice;
  sessionIdReturned: boolean;
}

export interface CookieEnvironment {
  location: PageLocation;
  replaceUrl(url: string): void;
  reload(path: string): void;
}



interface ReturnParams {
  sessionId?: string;
  errorText?: string;
  authError?: string;
  returnTo?: string;
  cameBack: boolean;
}

// Remembered across restarts of the start until a start has used them.
let remembered: ReturnParams | undefined;

function readReturnParams(location: PageLocation): ReturnParams {
  if (remembered) return remembered;
  const query = new URLSearchParams(location.search);
  const relevant = query.has('return_to') || location.pathname === '/' || location.pathname === '/login';
  if (!relevant) return { cameBack: false };
  const authError = query.get('auth_error') ?? undefined;
  const errorText =
    authError === undefined
      ? undefined
      : authError === 'account_limit'
        ? t('identity.cookie.accountLimit', 'You can add up to {{max}} profiles.', { max: MAX_PROFILES })
        : t('identity.cookie.signInFailed', 'Sign-in failed. Please try again.');
  const sessionId = errorText === undefined ? (query.get('session_id') ?? undefined) : undefined;
  const params = { sessionId, errorText, authError, returnTo: query.get('return_to') ?? undefined, cameBack: !!sessionId || !!errorText };
  remembered = params;
  return params;
}

let migrationWatch: (() => void) | undefined;

function rewriteStoredAccounts(cookieAccounts: CookieAccount[]): void {
  const stored = getStoredAccounts();
  const cookieIds = new Set(cookieAccounts.map(cookieAccountId));
  const kept = stored.filter((a) => !a.cookieBacked && !cookieIds.has(a.id));
  const rewritten = cookieAccounts.map((c) => cookieAccountToStored(c, stored.find((a) => a.id === cookieAccountId(c))));
  saveAccounts([...kept, ...rewritten]);
}

function storedCookieAccount(account: StoredAccount): CookieAccount {
  return {
    session_id: '',
    account_id: account.user.sub ?? '',
    name: account.user.name,
    email: account.user.email,
    email_verified: account.user.emailVerified,
    picture: account.user.picture,
  };
}

export async function startCookieSession(env: CookieEnvironment): Promise<CookieStart> {
  const params = readReturnParams(env.location);
  const { pathname, search, hash } = env.location;
  const returnRoute = params.cameBack
    ? safeReturnTo(params.returnTo)
    : pathname === '/error'
      ? '/'
      : safeReturnTo(pathname + search + hash);
  try {
    if (!hasWebLocks()) throw new CookieCoordinationError('unsupported_browser');
    if (!migrationWatch) migrationWatch = watchCookieMigration();
    await migrateCookieStorage();

    if (tabGet(LOGIN_PENDING_KEY) === '1') await finishCookieLogin(params.sessionId);
    if (params.errorText) {
      tabSet(LOGIN_PENDING_KEY, null);
      setJustLoggedIn(false);
    }

    const accounts = await listCookieAccounts(params.sessionId, rewriteStoredAccounts);
    let account: CookieAccount | undefined;
    if (params.sessionId) {
      account = accounts.find((a) => a.session_id === params.sessionId);
      if (!account) throw new Error(t('identity.cookie.sessionGone', SESSION_GONE_MESSAGE));
    } else {
      const activeId = getActiveAccountId();
      account = accounts.find((a) => cookieAccountId(a) === activeId) ?? accounts[0];
    }
    if (params.errorText) {
      const previous = tabGet(PREVIOUS_ACCOUNT_KEY);
      if (!account || (previous !== null && cookieAccountId(account) === previous)) {
        tabSet(PREVIOUS_ACCOUNT_KEY, null);
        setAddAccountInProgress(false);
      }
    }

    if (account) {
      const id = cookieAccountId(account);
      setActiveAccountId(id);
      const internal = getStoredAccounts().find((a) => a.id === id)?.internalUser;
      if (internal) UserStore.setItem(internal);
      else UserStore.removeItem();
    } else {
      UserStore.removeItem();
    }
    if (params.sessionId) tabSet(LOGIN_PENDING_KEY, null);
    if (params.cameBack) env.replaceUrl(pathname + hash);
    remembered = undefined;

    const error = params.errorText ? new Error(params.errorText) : undefined;
    const notice =
      error && account
        ? {
            text: params.errorText!,
            detail:
              params.authError === 'account_limit'
                ? t('identity.cookie.accountLimitDetail', 'Log out of a profile to add another.')
                : undefined,
          }
        : undefined;
    return { account, error: account ? undefined : error, returnRoute, notice, sessionIdReturned: !!params.sessionId };
  } catch (error) {
    remembered = undefined;
    const active = getStoredAccounts().find((a) => a.id === getActiveAccountId());
    if (isTransientAuthError(error) && !params.sessionId && active?.cookieBacked) {
      return { account: storedCookieAccount(active), error, returnRoute, sessionIdReturned: false };
    }
    return { error, returnRoute, sessionIdReturned: !!params.sessionId };
  }
}

// Initialisation -----------------------------------------------------------------------------------------------

export type CookieInitOutcome = PostInitOutcome | { kind: 'noToken' } | { kind: 'loggedOutMeanwhile' };

export interface CookieSessionHandlers {
  isStopped(): boolean;
  onAccountRemoved(request: LogoutRequest): void;
  logout(request: LogoutRequest): Promise<void> | void;
  onAccountState(outcome: PostInitOutcome): void;
}

interface UpsertReply {
  user?: ServiceUser;
  showWelcome?: boolean;
}

export function installCookieTokenFunctions(accountId: string, handlers: CookieSessionHandlers): void {
  const getter = async (force: boolean) => {
    if (handlers.isStopped()) return null;
    try {
      return await getCookieToken(accountId, force);
    } catch (error) {
      if (isTerminalCookieError(error)) {
        handlers.onAccountRemoved(logoutRequest('accountRemoved', error));
      }
      return null;
    }
  };
  setTokenGetter(() => getter(false));
  setForceRefreshTokenHandler(() => getter(true));
  setLogoutHandler((request) => handlers.logout(request as LogoutRequest));
  setAccountStateHandler((error) => {
    const outcome = accountStateOf(error);
    if (outcome) handlers.onAccountState(outcome);
  });
}

export async function initializeCookieSession(account: CookieAccount, handlers: CookieSessionHandlers): Promise<CookieInitOutcome> {
  const accountId = cookieAccountId(account);
  try {
    if (!getCookieAccounts().some((a) => cookieAccountId(a) === accountId)) await listCookieAccounts();
    try {
      await getCookieToken(accountId);
    } catch {
      return { kind: 'noToken' };
    }
    installCookieTokenFunctions(accountId, handlers);
    const reply = await apiFetch<UpsertReply>(versionedPath('/api/users'), { method: 'PUT' });
    const user = reply?.user;
    if (!user) throw new Error(t('identity.cookie.noProfile', NO_PROFILE_MESSAGE));
    const stored = await updateCookieProfile(accountId, (existing) => {
      UserStore.setItem(user);
      if (reply.showWelcome) WelcomeConfettiPendingStore.setItem(true);
      upsertAccount({ ...existing, id: accountId, cookieBacked: true, user: existing.user, internalUser: user, lastUsed: Date.now() });
      tabSet(PREVIOUS_ACCOUNT_KEY, null);
      setAddAccountInProgress(false);
      setJustLoggedIn(false);
    });
    if (!stored) return { kind: 'loggedOutMeanwhile' };
    return { kind: 'upserted', user };
  } catch (error) {
    const state = accountStateOf(error, account.email_verified);
    if (state) return state;
    if (isTransientAuthError(error) || (isFetchError(error) && error.isNetworkError)) return { kind: 'networkError', error };
    return { kind: 'initError', error };
  }
}

// Sign-in start ------------------------------------------------------------------------------------------------

export interface CookieLoginOptions {
  returnTo?: string;
  addAccount?: boolean;
  inviteToken?: string;
  loginHint?: string;
  connection?: 'google-oauth2' | 'apple';
  screenHint?: 'signup';
}

export async function startCookieLogin(options: CookieLoginOptions, navigate: (url: string) => void): Promise<void> {
  const signedIn = getActiveAccountId() !== undefined && getStoredAccounts().length > 0;
  const body: LoginBody = {
    return_to: safeReturnTo(options.returnTo),
    add_account: options.addAccount ?? signedIn,
    invite_token: options.inviteToken,
    login_hint: options.loginHint,
    connection: options.connection,
    screen_hint: options.screenHint,
  };
  const { authorization_url: url } = await beginCookieLogin(body);
  if (body.add_account) {
    const active = getActiveAccountId();
    if (active) tabSet(PREVIOUS_ACCOUNT_KEY, active);
    setAddAccountInProgress(true);
  }
  setJustLoggedIn(true);
  tabSet(LOGIN_PENDING_KEY, '1');
  navigate(url);
}

// Removal ------------------------------------------------------------------------------------------------------

export interface CookieRemovalResult {
  revoked: boolean;
  nextActiveId?: string;
}

export async function removeCookieAccount(accountId: string, ownAccount: boolean, beforeOwnRemoval?: () => Promise<void>): Promise<CookieRemovalResult> {
  if (ownAccount && beforeOwnRemoval) await beforeOwnRemoval();
  const revoked = await logoutCookieAccount(accountId, () => {
    saveAccounts(getStoredAccounts().filter((a) => a.id !== accountId));
  });
  let nextActiveId: string | undefined;
  if (ownAccount) {
    clearSharedStoresOnLogout();
    for (const candidate of getCookieAccounts()) {
      const id = cookieAccountId(candidate);
      if (id !== accountId && !(await isCookieLoggedOut(id))) {
        nextActiveId = id;
        break;
      }
    }
    if (nextActiveId) setActiveAccountId(nextActiveId);
  }
  return { revoked, nextActiveId };
}

export function resetCookieSessionForTests(): void {
  remembered = undefined;
  migrationWatch?.();
  migrationWatch = undefined;
}
