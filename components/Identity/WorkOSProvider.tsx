import React, { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';

import {
  getActiveAccountId,
  getStoredAccounts,
  mostRecentlyUsedAccount,
  removeAccount,
  setActiveAccountId,
  upsertAccount,
  LOGOUT_SOURCES,
  authFailureContext,
  reportSessionEnd,
  type LogoutRequest,
} from '@/lib/accounts';
import { IdentityQueryPersistProvider } from '@/lib/query';
import { UserStore } from '@/lib/storage';
import {
  type IdentityUser,
  identityGeneration,
  identityIssuer,
  type IdentityConfiguration,
  isAddAccountInProgress,
  setAddAccountInProgress,
  markLoginReplay,
  reloadAt,
  replaceRoute,
  safeReturnTo,
  isTokenExpired,
  readToken,
  getWorkOSToken,
  loginWorkOS,
  removeWorkOSSession,
  WorkOSExchangeError,
  workosSessionGeneration,
  type WorkOSLoginProvider,
} from '@/lib/identity';

import { TokenPathProvider, type TokenLoginKind, type TokenPathOps } from './TokenPathProvider';

// WorkOS in the desktop shell: our own code flow through the system browser, then per-account tokens.

const TOKEN_TIMEOUT_MS = 10000;
const PROVIDERS: Record<TokenLoginKind, WorkOSLoginProvider> = { login: 'authkit', signup: 'authkit', google: 'GoogleOAuth', apple: 'AppleOAuth' };
const isOnline = () => typeof navigator === 'undefined' || navigator.onLine !== false;

function initialUser(): IdentityUser | null {
  const activeId = getActiveAccountId();
  if (!activeId || !activeId.startsWith(`${identityIssuer()}|`)) return null;
  return getStoredAccounts().find((a) => a.id === activeId)?.user ?? null;
}

function timeLimited<T>(promise: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout>;
  return Promise.race([
    promise,
    new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new WorkOSExchangeError(false)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

export function WorkOSProvider({ config, children }: { config: IdentityConfiguration; children?: ReactNode }) {
  const [user, setUser] = useState<IdentityUser | null>(initialUser);
  const newAccount = useRef<string | undefined>(undefined);

  const endSession = useCallback(async (accountId: string, preLogout: () => Promise<void>) => {
    await removeWorkOSSession(accountId);
    removeAccount(accountId);
    const next = mostRecentlyUsedAccount(getStoredAccounts());
    if (next) {
      setActiveAccountId(next.id);
      reloadAt('/');
      return;
    }
    await preLogout();
    UserStore.removeItem();
    setUser(null);
    reloadAt('/login');
  }, []);

  const ops = useMemo<TokenPathOps>(() => {
    const accountFor = () => (isAddAccountInProgress() && newAccount.current) || getActiveAccountId() || (user?.sub ? `${identityIssuer(config)}|${user.sub}` : undefined);
    return {
      user,
      logsOutLegacyUsers: false,
      servesCachedSession: true,
      removeSession: (accountId) => removeWorkOSSession(accountId),
      login: async (kind, options) => {
        if (options.addAccount) setAddAccountInProgress(true);
        const { accountId, user: workosUser } = await loginWorkOS({ provider: PROVIDERS[kind], signup: kind === 'signup', loginHint: options.loginHint });
        const signedIn: IdentityUser = { ...workosUser };
        newAccount.current = accountId;
        const existing = getStoredAccounts().find((a) => a.id === accountId);
        upsertAccount({ ...existing, id: accountId, user: signedIn, lastUsed: Date.now() });
        setActiveAccountId(accountId);
        setUser(signedIn);
        if (!options.addAccount || options.returnTo) {
          const route = safeReturnTo(options.returnTo);
          markLoginReplay(route);
          replaceRoute(route);
        }
      },
      getAccessToken: async (force, session) => {
        const accountId = accountFor();
        if (!accountId) return null;
        const generation = identityGeneration();
        const sessionGeneration = workosSessionGeneration(accountId);
        // Whatever comes back after the account's session or the identity moved on belongs to neither.
        const stale = () => identityGeneration() !== generation || workosSessionGeneration(accountId) !== sessionGeneration;
        try {
          const record = await timeLimited(getWorkOSToken(accountId, force), TOKEN_TIMEOUT_MS);
          return stale() ? null : record.accessToken;
        } catch (error) {
          if (stale()) return null;
          if (error instanceof WorkOSExchangeError && error.rejected) {
            reportSessionEnd(authFailureContext(force ? LOGOUT_SOURCES.ForcedRefresh : LOGOUT_SOURCES.DesktopRefresh, error), accountId);
            await endSession(accountId, session.preLogout);
            return null;
          }
          // A temporary failure: the stored token serves until it expires, and offline nobody is told.
          if (!force) {
            const stored = await readToken(accountId).catch(() => undefined);
            if (stored && !isTokenExpired(stored, 0)) return stored.accessToken;
          }
          if (isOnline()) session.refreshFailed();
          return null;
        }
      },
      logout: async (_request: LogoutRequest, preLogout) => {
        const accountId = accountFor();
        if (accountId) await endSession(accountId, preLogout);
      },
    };
  }, [config, endSession, user]);

  return (
    <IdentityQueryPersistProvider subject={user?.sub ?? null}>
      <TokenPathProvider ops={ops}>{children}</TokenPathProvider>
    </IdentityQueryPersistProvider>
  );
}
