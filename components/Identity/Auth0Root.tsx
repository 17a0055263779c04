import React, { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Auth0Provider, useAuth0, type AppState } from '@auth0/auth0-react';

import { Loader } from '@/components/kit';
import { beginAuthRestore } from '@/lib/accounts';
import { SESSION_ACTIVE_ACCOUNT_ID, getSessionItem, localText } from '@/lib/storage';
import { ENV } from '@/lib/config';
import { IdentityQueryPersistProvider } from '@/lib/query';
import { COMPOSE_ROUTE } from '@/lib/routes';
import {
  getAccountIdFromUser,
  AuthRedirectContext,
  createAuth0TokenGetter,
  baseAuthorizationParams,
  startAuth0Login,
  type Auth0Client,
  restoreSDKSession,
  swapSDKSession,
  cleanUpForeignIssuers,
  LEGACY_AUTH_KEY,
  MIGRATION_KEY,
  openDesktopBrowserLogin,
  timeMarker,
  markLoginReplay,
  reloadAt,
  replaceRoute,
  safeReturnTo,
  inDesktopShell,
  usesCookieAuth,
} from '@/lib/identity';

import { CookieAuthProvider } from './CookieAuthProvider';
import { TokenPathProvider, type TokenPathOps } from './TokenPathProvider';

// Auth0: ordinary browsers may still use the service's cookie sessions; otherwise the SDK signs in with
// redirects (or, in the desktop shell, through the system browser) and keeps its cache in local storage.

const CALLBACK_PARAMS = ['code', 'state', 'iss', 'error', 'error_description'];
let pageStarted: Promise<void> | undefined;

function startTokenPathPage(): Promise<void> {
  pageStarted ??= (async () => {
    localText.set(LEGACY_AUTH_KEY, timeMarker());
    try {
      cleanUpForeignIssuers();
    } catch {
      // unreadable storage: the SDK starts without a restored session
    }
    const activeId = getSessionItem<string>(SESSION_ACTIVE_ACCOUNT_ID);
    if (typeof activeId === 'string' && activeId !== '') await restoreSDKSession(activeId).catch(() => false);
  })();
  return pageStarted;
}

function onRedirectCallback(appState?: AppState): void {
  const url = new URL(window.location.href);
  for (const name of CALLBACK_PARAMS) url.searchParams.delete(name);
  window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
  const target = appState?.returnTo ? safeReturnTo(appState.returnTo) : COMPOSE_ROUTE;
  if (appState?.returnTo) markLoginReplay(target);
  replaceRoute(target);
}

export function Auth0Root({ children }: { children?: ReactNode }) {
  const cookie = useMemo(() => {
    beginAuthRestore();
    return usesCookieAuth();
  }, []);
  const [ready, setReady] = useState(false);

  useEffect(() => {
    if (cookie) return;
    let live = true;
    startTokenPathPage().then(() => live && setReady(true));
    // Another tab moved this browser to cookie sessions: this page's token data is gone.
    const onStorage = (event: StorageEvent) => {
      if (event.key === MIGRATION_KEY) window.location.reload();
    };
    window.addEventListener('storage', onStorage);
    return () => {
      live = false;
      window.removeEventListener('storage', onStorage);
    };
  }, [cookie]);

  if (cookie) return <CookieAuthProvider>{children}</CookieAuthProvider>;
  if (!ready) return <Loader size="large" />;
  return (
    <Auth0Provider
      domain={ENV.auth0Domain}
      clientId={ENV.auth0ClientId}
      authorizationParams={{ ...baseAuthorizationParams(), redirect_uri: `${window.location.origin}/login` }}
      cacheLocation="localstorage"
      useRefreshTokens
      useRefreshTokensFallback={false}
      onRedirectCallback={onRedirectCallback}
    >
      <Auth0Session>{children}</Auth0Session>
    </Auth0Provider>
  );
}

function Auth0Session({ children }: { children?: ReactNode }) {
  const auth0 = useAuth0();
  // A desktop sign-in hands its callback URL to the SDK; until that is through the SDK may already report the
  // new user while the route still waits to be restored.
  const [completingRedirect, setCompletingRedirect] = useState(false);
  // The SDK's latest client and user, read by the token getter that is made once, on first use.
  const clientRef = useRef(auth0 as unknown as Auth0Client);
  const userRef = useRef(auth0.user);
  useEffect(() => {
    clientRef.current = auth0 as unknown as Auth0Client;
    userRef.current = auth0.user;
  }, [auth0]);
  const getterRef = useRef<((force?: boolean) => Promise<string | null>) | null>(null);
  const getter = useCallback((force: boolean) => {
    getterRef.current ??= createAuth0TokenGetter({
      client: () => clientRef.current,
      newAccountId: () => getAccountIdFromUser(userRef.current as never),
      isOnline: () => typeof navigator === 'undefined' || navigator.onLine !== false,
      reloadAt,
    });
    return getterRef.current(force);
  }, []);

  const ops = useMemo<TokenPathOps>(
    () => ({
      user: auth0.user ? { ...auth0.user, emailVerified: auth0.user.email_verified } : null,
      login: async (kind, options) => {
        const openDesktop = async (url: string) => {
          const callbackUrl = await openDesktopBrowserLogin(url);
          setCompletingRedirect(true);
          return callbackUrl;
        };
        try {
          await startAuth0Login(clientRef.current, kind, options, inDesktopShell() ? openDesktop : undefined);
        } finally {
          setCompletingRedirect(false);
        }
      },
      getAccessToken: (force) => getter(force),
      logout: async (_request, preLogout) => {
        await preLogout();
        await clientRef.current.logout({ logoutParams: { returnTo: window.location.origin } });
      },
      logsOutLegacyUsers: true,
      switchSession: async (fromAccountId, toAccountId, run) => {
        await swapSDKSession(fromAccountId, toAccountId, run);
      },
    }),
    [auth0.user, getter],
  );

  if (auth0.isLoading) return null;
  return (
    <AuthRedirectContext.Provider value={completingRedirect}>
      <IdentityQueryPersistProvider subject={auth0.user?.sub ?? null}>
        <TokenPathProvider ops={ops}>{children}</TokenPathProvider>
      </IdentityQueryPersistProvider>
    </AuthRedirectContext.Provider>
  );
}
