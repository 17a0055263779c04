import React, { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { Loader, showErrorToast, showInfoToast } from '@/components/kit';
import {
  LOGOUT_REASONS,
  logoutRequest,
  getStoredAccounts,
  setActiveAccountId,
  upsertAccount,
  type LogoutRequest,
  type StoredAccount,
} from '@/lib/accounts';
import { subscribeOnlineState } from '@/lib/connectivity';
import { t } from '@/lib/i18n';
import { IdentityQueryPersistProvider, purgeOfflineCaches, queryClient } from '@/lib/query';
import { COOKIE_LOGOUT_PREFIX, MULTI_ACCOUNTS, UserStore } from '@/lib/storage';
import {
  AuthProviders,
  DEFAULT_REMOVAL_REQUEST,
  INITIAL_SESSION_FLAGS,
  useStableAuthActions,
  type AuthState,
  type LoginOptions,
  type SessionFlags,
  ensureIdentityProviderCurrent,
  type CookieAccount,
  cancelCookieLogin,
  cookieAccountId,
  getCookieAccounts,
  getCookieToken,
  isCookieLoggedOut,
  listCookieAccounts,
  PREVIOUS_ACCOUNT_KEY,
  retryCookieLogouts,
  updateCookieProfile,
  watchCookieLogin,
  type ReservationView,
  COORDINATION_MESSAGES,
  CookieCoordinationError,
  isTerminalCookieError,
  isTransientAuthError,
  initializeCookieSession,
  removeCookieAccount,
  startCookieLogin,
  startCookieSession,
  type CookieLoginOptions,
  type CookieStart,
  setAddAccountInProgress,
  setJustLoggedIn,
  markLoginReplay,
  replaceRoute,
  type ServiceUser,
  safeReturnTo,
  tabGet,
  tabSet,
} from '@/lib/identity';

import { StatusScreen } from './StatusScreen';

// Sign-in held by the service in its cookies (ordinary browsers). The outer part works out which account the page
// is for; the inner part initialises that account's session and fills the authentication context.

function currentLocation() {
  return { pathname: window.location.pathname, search: window.location.search, hash: window.location.hash };
}

function reloadAt(path: string): void {
  window.location.assign(path);
}

function navigateTo(url: string): void {
  window.location.assign(url);
}

// What the sign-in error screen shows for a failure of this path.
export function cookieErrorMessage(error: unknown): string {
  if (error instanceof CookieCoordinationError) return t(`identity.cookie.coordination.${error.code}`, COORDINATION_MESSAGES[error.code]);
  if (error instanceof Error) return error.message;
  return t('identity.cookie.authFailed', 'Authentication failed');
}

export function CookieAuthProvider({ children }: { children?: ReactNode }) {
  const [start, setStart] = useState<CookieStart | null>(null);
  const [restarts, setRestarts] = useState(0);
  const [foreign, setForeign] = useState<ReservationView>(null);

  useEffect(() => watchCookieLogin(setForeign), []);

  useEffect(() => {
    let live = true;
    startCookieSession({
      location: currentLocation(),
      replaceUrl: (url) => window.history.replaceState(window.history.state, '', url),
      reload: reloadAt,
    }).then((result) => {
      if (live) setStart(result);
    });
    return () => {
      live = false;
    };
  }, [restarts]);

  // A page restored from the back-forward cache starts again.
  useEffect(() => {
    const onShow = (event: PageTransitionEvent) => {
      if (!event.persisted) return;
      setStart(null);
      setRestarts((n) => n + 1);
    };
    window.addEventListener('pageshow', onShow);
    return () => window.removeEventListener('pageshow', onShow);
  }, []);

  const restart = useCallback(() => {
    setStart(null);
    setRestarts((n) => n + 1);
  }, []);

  if (!start) {
    if (foreign) {
      return (
        <StatusScreen
          title={t('identity.cookie.otherTabTitle', 'Sign-in in progress in another tab')}
          text={t(
            'identity.cookie.otherTabText',
            'Finish signing in in that tab, and this page will continue automatically. If you closed that tab or no longer need it, cancel that sign-in here.',
          )}
          actionLabel={t('identity.cookie.cancelOtherTab', 'Cancel that sign-in')}
          onAction={() => void cancelCookieLogin(foreign.owner)}
        />
      );
    }
    return <Loader size="large" />;
  }

  return (
    <IdentityQueryPersistProvider subject={start.account?.account_id ?? null}>
      <CookieSession key={`${restarts}:${start.account?.session_id ?? ''}`} start={start} restart={restart}>
        {children}
      </CookieSession>
    </IdentityQueryPersistProvider>
  );
}

interface SessionState extends SessionFlags {
  user: ServiceUser | null;
}

const INITIAL: SessionState = { ...INITIAL_SESSION_FLAGS, user: null, isLoading: true };



function CookieSession({ start, restart, children }: { start: CookieStart; restart: () => void; children?: ReactNode }) {
  const account = start.account;
  const accountId = account ? cookieAccountId(account) : null;
  const [state, setState] = useState<SessionState>(INITIAL);
  const [accounts, setAccounts] = useState<StoredAccount[]>(() => getStoredAccounts());
  const [switchError, setSwitchError] = useState<unknown>(null);
  const [switching, setSwitching] = useState(false);
  const stopped = useRef(false);
  const returned = useRef(false);
  const ownRemoved = useRef(false);
  const initFlight = useRef<Promise<boolean> | null>(null);
  const loginFlight = useRef<Promise<void> | null>(null);
  const cleanups = useRef(new Map<string, () => void | Promise<void>>());
  const rememberedRoute = useRef(start.returnRoute);
  const removeAccountRef = useRef<(id: string, request?: LogoutRequest) => Promise<void>>(async () => undefined);
  // A sign-in that came back with an error while an account stays signed in (e.g. the profile limit).
  const notice = start.notice;
  useEffect(() => {
    if (notice) showErrorToast(notice.text, notice.detail, { id: 'identity.signInNotice' });
  }, [notice]);

  const error = account ? null : (start.error ?? null);
  const transient = !account && isTransientAuthError(start.error);

  const goToReturnRoute = useCallback(() => {
    if (returned.current) return;
    returned.current = true;
    const route = safeReturnTo(rememberedRoute.current);
    markLoginReplay(route);
    const here = window.location.pathname + window.location.search + window.location.hash;
    if (route !== here) replaceRoute(route);
  }, []);

  const initializeAuth = useCallback((): Promise<boolean> => {
    if (initFlight.current) return initFlight.current;
    const run = (async () => {
      if (!account) {
        if (!start.error) goToReturnRoute();
        else if (transient) restart();
        return false;
      }
      setState((s) => ({ ...s, isLoading: true }));
      const outcome = await initializeCookieSession(account, {
        isStopped: () => stopped.current,
        onAccountRemoved: (request) => void removeAccountRef.current(accountId!, request),
        logout: (request) => removeAccountRef.current(accountId!, request),
        onAccountState: (o) => {
          if (o.kind === 'deleted') setState((s) => ({ ...s, isAccountDeleted: true }));
          if (o.kind === 'restricted') setState((s) => ({ ...s, accountRestriction: o.restriction }));
        },
      });
      switch (outcome.kind) {
        case 'upserted':
          setState({ ...INITIAL, user: outcome.user, isInitialized: true, isLoading: false });
          setAccounts(getStoredAccounts());
          goToReturnRoute();
          return true;
        case 'loggedOutMeanwhile':
          stopped.current = true;
          reloadAt('/');
          return false;
        case 'noToken':
          setState((s) => ({ ...s, isLoading: false }));
          return false;
        case 'unverified':
          setState((s) => ({ ...s, isEmailUnverified: true, isInitialized: true, isLoading: false, networkError: null }));
          goToReturnRoute();
          return false;
        case 'deleted':
          setState((s) => ({ ...s, isAccountDeleted: true, isInitialized: true, isLoading: false }));
          return false;
        case 'restricted':
          setState((s) => ({ ...s, accountRestriction: outcome.restriction, isInitialized: true, isLoading: false }));
          return false;
        case 'networkError':
          setState((s) => ({ ...s, networkError: s.isEmailUnverified ? null : outcome.error, isLoading: false }));
          return false;
        default:
          setState((s) => ({ ...s, initError: 'error' in outcome ? outcome.error : null, isLoading: false }));
          return false;
      }
    })();
    initFlight.current = run;
    run.finally(() => {
      if (initFlight.current === run) initFlight.current = null;
    });
    return run;
  }, [account, accountId, goToReturnRoute, restart, start.error, transient]);

  useEffect(() => {
    void initializeAuth();
    return () => {
      stopped.current = true;
    };
    // Once per session start.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Back online while not initialised (or failed): try again.
  useEffect(
    () =>
      subscribeOnlineState((online) => {
        if (online && (!state.isInitialized || state.networkError || state.initError)) void initializeAuth();
      }),
    [initializeAuth, state.initError, state.isInitialized, state.networkError],
  );

  // Another tab logged this account out, or removed it.
  useEffect(() => {
    if (!accountId) return;
    const onStorage = (event: StorageEvent) => {
      if (event.key !== null && event.key !== MULTI_ACCOUNTS && !event.key.startsWith(COOKIE_LOGOUT_PREFIX)) return;
      void (async () => {
        const gone = !getStoredAccounts().some((a) => a.id === accountId) || (await isCookieLoggedOut(accountId));
        if (gone) reloadAt('/');
      })();
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, [accountId]);

  useEffect(() => {
    if (state.isInitialized || (!account && !start.error)) void retryCookieLogouts();
  }, [account, start.error, state.isInitialized]);

  const login = useCallback(
    async (options: CookieLoginOptions = {}) => {
      if (loginFlight.current) return loginFlight.current;
      const run = (async () => {
        if (!(await ensureIdentityProviderCurrent())) return;
        await startCookieLogin({ ...options, returnTo: options.returnTo ?? rememberedRoute.current }, navigateTo);
      })();
      loginFlight.current = run;
      run.finally(() => {
        if (loginFlight.current === run) loginFlight.current = null;
      });
      return run;
    },
    [],
  );

  const removeAccount = useCallback(
    async (id: string, _request: LogoutRequest = DEFAULT_REMOVAL_REQUEST) => {
      const own = id === accountId;
      if (own && ownRemoved.current) return;
      if (own) ownRemoved.current = true;
      const result = await removeCookieAccount(id, own, async () => {
        for (const cleanup of cleanups.current.values()) await cleanup();
        stopped.current = true;
        await queryClient.cancelQueries();
        await purgeOfflineCaches(state.user?.id);
      });
      if (!result.revoked) {
        showInfoToast(
          t('identity.cookie.signedOutLocally', 'Signed out locally'),
          t('identity.cookie.revocationUnconfirmed', 'Remote session revocation could not be confirmed.'),
        );
      }
      setAccounts(getStoredAccounts());
      if (!own) return;
      if (!result.nextActiveId && state.isEmailUnverified) {
        await startCookieLogin({ returnTo: '/', addAccount: true }, navigateTo);
        return;
      }
      reloadAt('/');
    },
    [accountId, state.isEmailUnverified, state.user?.id],
  );
  useEffect(() => {
    removeAccountRef.current = removeAccount;
  }, [removeAccount]);

  const authState = useMemo<AuthState>(
    () => ({
      user: account ? { sub: account.account_id, name: account.name, email: account.email, emailVerified: account.email_verified, picture: account.picture } : null,
      isLoading: state.isLoading && !!account,
      isAuthenticated: !!account,
      isInitialized: state.isInitialized || (!account && !start.error),
      isAccountDeleted: state.isAccountDeleted,
      accountRestriction: state.accountRestriction,
      isEmailUnverified: state.isEmailUnverified,
      error: error && !transient ? error : null,
      networkError: transient ? start.error : state.networkError,
      initError: error && !transient ? error : state.initError,
      accounts,
      activeAccountId: accountId,
      isSwitchingAccount: switching,
      switchAccountError: switchError,
      previousAccountId: tabGet(PREVIOUS_ACCOUNT_KEY),
    }),
    [account, accountId, accounts, error, start.error, state, switchError, switching, transient],
  );

  const getAccessToken = async (force = false) => {
    if (stopped.current || !accountId) return null;
    try {
      return await getCookieToken(accountId, force);
    } catch (e) {
      if (isTerminalCookieError(e)) void removeAccount(accountId, logoutRequest('accountRemoved', e));
      return null;
    }
  };
  const viaProfile = (id: string, fn: (a: StoredAccount) => void) =>
    updateCookieProfile(id, fn).then(() => setAccounts(getStoredAccounts()));
  const actions = useStableAuthActions({
    login: (o: LoginOptions = {}) => login(o),
    loginWithGoogle: (o = {}) => login({ ...o, connection: 'google-oauth2' }),
    loginWithApple: (o = {}) => login({ ...o, connection: 'apple' }),
    signUp: (o: LoginOptions = {}) => login({ ...o, screenHint: 'signup' }),
    logout: async (request: LogoutRequest) => {
      if (accountId) return removeAccount(accountId, request);
      reloadAt(request.reason === LOGOUT_REASONS.ErrorRecovery ? `/login?returnTo=${encodeURIComponent(rememberedRoute.current)}` : '/');
    },
    getAccessToken,
    initializeAuth,
    refreshSession: async () => {
      await getAccessToken(true);
      const ok = await initializeAuth();
      if (state.isEmailUnverified) return 'unverified';
      return ok ? 'cleared' : 'failed';
    },
    cancelAddAccount: async () => {
      const previous = tabGet(PREVIOUS_ACCOUNT_KEY);
      tabSet(PREVIOUS_ACCOUNT_KEY, null);
      setAddAccountInProgress(false);
      setJustLoggedIn(false);
      if (accountId && previous && previous !== accountId) {
        await removeCookieAccount(accountId, false);
        reloadAt('/');
        return;
      }
      if (accountId) await removeAccount(accountId, logoutRequest('cancelAddAccount'));
    },
    switchAccount: async (id: string) => {
      setSwitching(true);
      setSwitchError(null);
      try {
        const listed = getCookieAccounts().length > 0 ? getCookieAccounts() : await listCookieAccounts();
        const target = listed.find((a: CookieAccount) => cookieAccountId(a) === id);
        const stored = getStoredAccounts().find((a) => a.id === id);
        if (!target) {
          await login({ addAccount: true, loginHint: stored?.user.email });
          return;
        }
        try {
          await getCookieToken(id);
        } catch (e) {
          if (isTerminalCookieError(e)) {
            await login({ addAccount: true, loginHint: stored?.user.email });
            return;
          }
          throw e;
        }
        stopped.current = true;
        await queryClient.cancelQueries();
        queryClient.clear();
        UserStore.removeItem();
        setActiveAccountId(id);
        reloadAt('/');
      } catch (e) {
        setSwitchError(e);
      } finally {
        setSwitching(false);
      }
    },
    addAccount: (a: StoredAccount) => viaProfile(a.id, () => undefined),
    removeAccount: (id: string, request?: LogoutRequest) => removeAccount(id, request),
    updateActiveAccountInternalUser: async (user: ServiceUser) => {
      if (!accountId) return;
      await viaProfile(accountId, (a) => {
        upsertAccount({ ...a, internalUser: user });
      });
    },
    addPreLogoutCleanup: (key: string, cleanup: () => void | Promise<void>) => {
      cleanups.current.set(key, cleanup);
    },
  });


  return (
    <AuthProviders state={authState} actions={actions}>
      {children}
    </AuthProviders>
  );
}

