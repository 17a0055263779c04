import React, { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import {
  useAccountWrappers,
  useSaveAccountOnLogin,
  type SignInSnapshot,
  getAccountIdFromUser,
  type IdentityUser,
  AuthProviders,
  DEFAULT_REMOVAL_REQUEST,
  INITIAL_SESSION_FLAGS,
  useStableAuthActions,
  type AuthState,
  type LoginOptions,
  type SessionFlags,
  clearAuth0Cache,
  removeAllSDKSnapshots,
  ensureIdentityProviderCurrent,
  reloadAt,
  DesktopLoginCancelledError,
  setAddAccountInProgress,
  setJustLoggedIn,
  accountStateOf,
  canServeOfflineWithCachedSession,
  postInitAuth,
  type ServiceUser,
  inDesktopShell,
} from '@/lib/identity';
import {
  logoutRequest,
  clearAllAccounts,
  getActiveAccountId,
  getStoredAccounts,
  upsertAccount,
  type LogoutRequest,
  type StoredAccount,
} from '@/lib/accounts';
import { setAccountStateHandler, setForceRefreshTokenHandler, setLogoutHandler, setTokenGetter } from '@/lib/api';
import { subscribeOnlineState } from '@/lib/connectivity';
import { t } from '@/lib/i18n';
import { queryClient } from '@/lib/query';
import { UserStore } from '@/lib/storage';

import { showErrorToast } from '@/components/kit';

// The authentication context of the two token paths (Auth0 and WorkOS): each path gives its user and operations,
// this builds the shared state machine around them (initialisation, account states, single-flight sign-ins).

export type TokenLoginKind = 'login' | 'google' | 'apple' | 'signup';

/** What a token getter may do to the session around it when a token cannot be had. */
export interface TokenSession {
  /** The pre-logout clean-up: registered clean-ups, accounts, sign-in flags, SDK cache and snapshots, queries. */
  preLogout(): Promise<void>;
  /** The session could not be refreshed although the client is online. */
  refreshFailed(): void;
}

export interface TokenPathOps {
  user: IdentityUser | null;
  login(kind: TokenLoginKind, options: LoginOptions): Promise<void>;
  getAccessToken(force: boolean, session: TokenSession): Promise<string | null>;
  logout(request: LogoutRequest, preLogout: () => Promise<void>): Promise<void>;
  /** Legacy user ids end the session on Auth0; WorkOS reports them. */
  logsOutLegacyUsers: boolean;
  /** Without a token, go on with the cached user and profile when they are still usable (WorkOS). */
  servesCachedSession?: boolean;
  /** Providers with a session of their own per account (WorkOS) end it here when the account is removed. */
  removeSession?: (accountId: string) => Promise<void>;
  /** Runs an account switch inside the provider's own session swap (Auth0: the SDK cache snapshots). */
  switchSession?: (fromAccountId: string | undefined, toAccountId: string, run: () => Promise<void>) => Promise<void>;
}

type State = SessionFlags;
const isOnline = () => typeof navigator === 'undefined' || navigator.onLine !== false;
const INITIAL = INITIAL_SESSION_FLAGS;
const refreshFailedError = () => new Error(t('identity.refreshFailed', 'Unable to refresh your session. Please try again.'));

export function runPreLogoutCleanups(cleanups: Iterable<() => void | Promise<void>>): Promise<void> {
  return (async () => {
    for (const cleanup of cleanups) await cleanup();
    clearAllAccounts();
    setAddAccountInProgress(false);
    setJustLoggedIn(false);
    removeAllSDKSnapshots();
    clearAuth0Cache();
    await queryClient.cancelQueries();
    queryClient.clear();
  })();
}

export function TokenPathProvider({ ops, children }: { ops: TokenPathOps; children?: ReactNode }) {
  const [state, setState] = useState<State>(INITIAL);
  const [accounts, setAccounts] = useState<StoredAccount[]>(() => getStoredAccounts());
  const [switching, setSwitching] = useState(false);
  const [switchError, setSwitchError] = useState<unknown>(null);
  const cleanups = useRef(new Map<string, () => void | Promise<void>>());
  const flights = useRef(new Map<string, Promise<void>>());
  const initFlight = useRef<Promise<boolean> | null>(null);
  const initializedFor = useRef<string | undefined>(undefined);
  const opsRef = useRef(ops);
  useEffect(() => {
    opsRef.current = ops;
  }, [ops]);
  const accountId = getAccountIdFromUser(ops.user);
  const providerLogout = useCallback(
    (request: LogoutRequest) => opsRef.current.logout(request, () => runPreLogoutCleanups(cleanups.current.values())),
    [],
  );
  const tokenSession = useMemo<TokenSession>(
    () => ({
      preLogout: () => runPreLogoutCleanups(cleanups.current.values()),
      refreshFailed: () => setState((s) => ({ ...s, networkError: refreshFailedError() })),
    }),
    [],
  );
  const getToken = useCallback((force: boolean) => opsRef.current.getAccessToken(force, tokenSession), [tokenSession]);
  // Filled once the operations exist; the initialisation below needs the logout before they are made.
  const logoutRef = useRef<(request: LogoutRequest) => Promise<void>>(providerLogout);
  const logout = useCallback((request: LogoutRequest) => logoutRef.current(request), []);

  const initializeAuth = useCallback((): Promise<boolean> => {
    if (initFlight.current) return initFlight.current;
    const run = (async () => {
      const current = opsRef.current;
      if (!current.user) return false;
      setState((s) => ({ ...s, isLoading: true }));
      const activeBefore = getActiveAccountId();
      const token = await getToken(false);
      if (!token) {
        if (
          current.servesCachedSession &&
          getActiveAccountId() === activeBefore &&
          (await canServeOfflineWithCachedSession(isOnline(), getAccountIdFromUser(current.user)))
        ) {
          setState((s) => ({ ...s, isLoading: false, isInitialized: true, networkError: null, initError: null }));
          setAccounts(getStoredAccounts());
          return true;
        }
        setState((s) => ({ ...s, isLoading: false, networkError: s.networkError ?? refreshFailedError() }));
        return false;
      }
      setTokenGetter(() => getToken(false));
      setForceRefreshTokenHandler(() => getToken(true));
      setLogoutHandler((request) => logout(request as LogoutRequest));
      setAccountStateHandler((error) => {
        const outcome = accountStateOf(error);
        if (outcome?.kind === 'deleted') setState((s) => ({ ...s, isAccountDeleted: true }));
        if (outcome?.kind === 'restricted') setState((s) => ({ ...s, accountRestriction: outcome.restriction }));
      });
      const outcome = await postInitAuth({
        accountId: getAccountIdFromUser(current.user) ?? '',
        emailVerified: current.user.emailVerified,
        online: isOnline(),
      });
      const done: Partial<State> = { isLoading: false };
      switch (outcome.kind) {
        case 'upserted':
        case 'cache':
        case 'skipped':
          Object.assign(done, { isInitialized: true, networkError: null, initError: null });
          break;
        case 'deleted':
          Object.assign(done, { isInitialized: true, isAccountDeleted: true });
          break;
        case 'restricted':
          Object.assign(done, { isInitialized: true, accountRestriction: outcome.restriction });
          break;
        case 'unverified':
          Object.assign(done, { isInitialized: true, isEmailUnverified: true });
          break;
        case 'legacyUserId':
          if (current.logsOutLegacyUsers) {
            await logout(logoutRequest('legacyUserId'));
            return false;
          }
          Object.assign(done, { initError: outcome.error });
          break;
        case 'networkError':
          Object.assign(done, { networkError: outcome.error });
          break;
        default:
          Object.assign(done, { initError: outcome.error });
      }
      setState((s) => ({ ...s, ...done }));
      setAccounts(getStoredAccounts());
      return done.isInitialized === true;
    })();
    initFlight.current = run;
    run.finally(() => {
      if (initFlight.current === run) initFlight.current = null;
    });
    return run;
  }, [getToken, logout]);

  // Once per user subject, and again when the connection returns while not initialised.
  useEffect(() => {
    const sub = ops.user?.sub;
    if (!sub || initializedFor.current === sub) return;
    initializedFor.current = sub;
    void initializeAuth();
  }, [initializeAuth, ops.user?.sub]);

  useEffect(
    () =>
      subscribeOnlineState((online) => {
        if (online && ops.user && !state.isInitialized) void initializeAuth();
      }),
    [initializeAuth, ops.user, state.isInitialized],
  );

  const accountOps = useAccountWrappers({
    signedInAccountId: () => getAccountIdFromUser(opsRef.current.user),
    signedInUserId: () => {
      try {
        return UserStore.getItem()?.id;
      } catch {
        return undefined;
      }
    },
    providerLogout,
    removeProviderSession: ops.removeSession,
    initialize: () => initializeAuth(),
    setAccounts,
    reloadAt,
  });
  useEffect(() => {
    logoutRef.current = accountOps.handleLogout;
  }, [accountOps]);

  const switchAccount = useCallback(
    async (id: string) => {
      setSwitching(true);
      setSwitchError(null);
      try {
        // Checked before the provider swaps its session, so an unknown id leaves the current one in place.
        if (!getStoredAccounts().some((a) => a.id === id)) throw new Error(`Account ${id} not found`);
        const run = async () => {
          await accountOps.switchAccount(id, { skipInit: true });
          await queryClient.cancelQueries();
          queryClient.clear();
          reloadAt('/');
        };
        const around = opsRef.current.switchSession;
        await (around ? around(getActiveAccountId(), id, run) : run());
      } catch (error) {
        setSwitchError(error);
      } finally {
        setSwitching(false);
      }
    },
    [accountOps],
  );

  const signInSnapshot = useMemo<SignInSnapshot>(
    () => ({
      user: ops.user,
      isInitialized: state.isInitialized,
      isLoading: state.isLoading,
      isEmailUnverified: state.isEmailUnverified,
      isAccountDeleted: state.isAccountDeleted,
      isRestricted: state.accountRestriction !== null,
      isSwitching: switching,
    }),
    [ops.user, state.isInitialized, state.isLoading, state.isEmailUnverified, state.isAccountDeleted, state.accountRestriction, switching],
  );
  useSaveAccountOnLogin(signInSnapshot, switchAccount);

  const signIn = useCallback((kind: TokenLoginKind, options: LoginOptions): Promise<void> => {
    const key = kind;
    const existing = flights.current.get(key);
    if (existing) return existing;
    const run = (async () => {
      if (!(await ensureIdentityProviderCurrent())) return;
      setJustLoggedIn(true);
      try {
        await opsRef.current.login(kind, options);
      } catch (error) {
        if (error instanceof DesktopLoginCancelledError) return;
        if (!inDesktopShell()) throw error;
        showErrorToast(
          t('identity.desktopSignInFailedTitle', 'Sign-in failed'),
          t('identity.desktopSignInFailedText', 'Could not complete browser sign-in. Please try again.'),
        );
      }
    })();
    flights.current.set(key, run);
    run.finally(() => flights.current.delete(key));
    return run;
  }, []);

  const authState = useMemo<AuthState>(
    () => ({
      user: ops.user,
      isLoading: state.isLoading,
      isAuthenticated: !!ops.user,
      isInitialized: state.isInitialized,
      isAccountDeleted: state.isAccountDeleted,
      accountRestriction: state.accountRestriction,
      isEmailUnverified: state.isEmailUnverified,
      error: state.initError,
      networkError: state.networkError,
      initError: state.initError,
      accounts,
      activeAccountId: getActiveAccountId() ?? accountId ?? null,
      isSwitchingAccount: switching,
      switchAccountError: switchError,
    }),
    [accountId, accounts, ops.user, state, switchError, switching],
  );

  const actions = useStableAuthActions({
    login: (o = {}) => signIn('login', o),
    loginWithGoogle: (o = {}) => signIn('google', o),
    loginWithApple: (o = {}) => signIn('apple', o),
    signUp: (o = {}) => signIn('signup', o),
    logout,
    getAccessToken: (force = false) => getToken(force),
    initializeAuth,
    refreshSession: async () => {
      const token = await getToken(true);
      if (!token) return 'failed';
      const ok = await initializeAuth();
      if (state.isEmailUnverified) return 'unverified';
      return ok ? 'cleared' : 'failed';
    },
    cancelAddAccount: async () => setAddAccountInProgress(false),
    switchAccount,
    addAccount: async (account) => {
      queryClient.clear();
      await accountOps.addAccount(account);
    },
    removeAccount: async (id, request = DEFAULT_REMOVAL_REQUEST) => {
      queryClient.clear();
      await accountOps.removeAccount(id, request);
    },
    updateActiveAccountInternalUser: async (user: ServiceUser) => {
      const active = getStoredAccounts().find((a) => a.id === getActiveAccountId());
      if (active) upsertAccount({ ...active, internalUser: user });
      setAccounts(getStoredAccounts());
    },
    addPreLogoutCleanup: (key, cleanup) => {
      cleanups.current.set(key, cleanup);
    },
  });


  return (
    <AuthProviders state={authState} actions={actions}>
      {children}
    </AuthProviders>
  );
}
