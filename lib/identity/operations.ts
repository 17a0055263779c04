import { useCallback, useEffect, useRef, useState } from 'react';

import { getAccountIdFromUser, type IdentityUser } from './accountId';
import { removeSDKSnapshot } from './auth0Session';
import { isAddAccountInProgress, isJustLoggedIn, setAddAccountInProgress, setJustLoggedIn } from './flags';
import { removeToken } from './tokenStore';
import { purgeOfflineCaches } from '@/lib/query';
import { UserStore } from '@/lib/storage';

import {
  logoutRequest,
  clearSwitchToast,
  saveSwitchToast,
  getActiveAccountId,
  getStoredAccounts,
  mostRecentlyUsedAccount,
  removeAccount as removeStoredAccount,
  setActiveAccountId,
  upsertAccount,
  reportSessionEnd,
  type LogoutRequest,
  type StoredAccount,
} from '@/lib/accounts';

// Account operations of the token paths (Auth0 and WorkOS). The provider gives what only it can do; the rest is
// the same for both.

export interface AccountProviderDeps {
  /** The signed-in identity's account id. */
  signedInAccountId(): string | undefined;
  /** The signed-in service user's id, for the offline caches. */
  signedInUserId(): string | undefined;
  /** Run the provider's own sign-out (Auth0: SDK logout; WorkOS: its session end). */
  providerLogout(request: LogoutRequest): Promise<void>;
  /** Providers with a session of their own per account (WorkOS) remove it here. */
  removeProviderSession?: (accountId: string) => Promise<void>;
  initialize(): Promise<unknown>;
  setAccounts(accounts: StoredAccount[]): void;
  reloadAt(path: string): void;
}

export interface RemovalResult {
  loggedOut: boolean;
}

export function createAccountOperations(deps: AccountProviderDeps) {
  const reloadList = () => {
    const list = getStoredAccounts();
    deps.setAccounts(list);
    return list;
  };

  async function switchAccount(id: string, options: { skipInit?: boolean } = {}): Promise<void> {
    const before = getActiveAccountId();
    const target = getStoredAccounts().find((a) => a.id === id);
    if (!target) throw new Error(`Account ${id} not found`);
    setActiveAccountId(id);
    if (target.internalUser) UserStore.setItem(target.internalUser);
    if (options.skipInit) return;
    reloadList();
    if (before !== id) await deps.initialize();
  }

  async function addAccount(account: StoredAccount): Promise<void> {
    upsertAccount(account);
    setActiveAccountId(account.id);
    await switchAccount(account.id);
  }

  async function removeAccount(id: string, request: LogoutRequest = logoutRequest('accountRemoval')): Promise<RemovalResult> {
    const wasActive = getActiveAccountId() === id;
    reportSessionEnd(request, id);
    const local = async () => {
      try {
        removeStoredAccount(id);
        if (!deps.removeProviderSession) removeToken(id);
        removeSDKSnapshot(id);
      } catch {
        // a storage failure must not keep the account signed in here
      }
    };
    await Promise.all([deps.removeProviderSession?.(id).catch(() => undefined), local()]);
    const remaining = reloadList();
    if (remaining.length === 0) {
      await deps.providerLogout(request);
      return { loggedOut: true };
    }
    if (wasActive) {
      const next = mostRecentlyUsedAccount(remaining);
      if (next) await switchAccount(next.id);
    }
    return { loggedOut: false };
  }

  async function handleLogout(request: LogoutRequest): Promise<void> {
    const accountId = deps.signedInAccountId();
    reportSessionEnd(request, accountId);
    await purgeOfflineCaches(deps.signedInUserId()).catch(() => undefined);
    let result: RemovalResult = { loggedOut: false };
    if (accountId) result = await removeAccount(accountId, request);
    if (result.loggedOut) return;
    if (deps.removeProviderSession && getStoredAccounts().length > 0) {
      deps.reloadAt('/');
      return;
    }
    await deps.providerLogout(request);
  }

  /** Another tab may have changed the list while this one was in the background. */
  async function checkOnFocus(): Promise<void> {
    const list = reloadList();
    const active = getActiveAccountId();
    if (active && !list.some((a) => a.id === active) && list.length > 0) {
      const next = mostRecentlyUsedAccount(list);
      if (next) {
        setActiveAccountId(next.id);
        deps.reloadAt('/');
      }
      return;
    }
    if (list.length === 0 && active) await handleLogout(logoutRequest('accountRemoved'));
  }

  return { switchAccount, addAccount, removeAccount, handleLogout, checkOnFocus };
}

export type AccountOperations = ReturnType<typeof createAccountOperations>;

/** The token paths' account operations, with the focus check installed. */
export function useAccountWrappers(deps: AccountProviderDeps): AccountOperations {
  // The operations read the latest provider functions when they run; the provider kind never changes under them.
  const latest = useRef(deps);
  useEffect(() => {
    latest.current = deps;
  });
  // The closures read the latest provider functions only when an operation runs, never during render.
  // eslint-disable-next-line react-hooks/refs
  const [ops] = useState(() =>
    createAccountOperations({
      signedInAccountId: () => latest.current.signedInAccountId(),
      signedInUserId: () => latest.current.signedInUserId(),
      providerLogout: (r) => latest.current.providerLogout(r),
      removeProviderSession: deps.removeProviderSession ? (id) => latest.current.removeProviderSession!(id) : undefined,
      initialize: () => latest.current.initialize(),
      setAccounts: (a) => latest.current.setAccounts(a),
      reloadAt: (p) => latest.current.reloadAt(p),
    }),
  );
  useEffect(() => {
    if (typeof window === 'undefined') return;
    const onFocus = () => void ops.checkOnFocus();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [ops]);
  return ops;
}

export interface SignInSnapshot {
  user: IdentityUser | null;
  issuer?: string;
  isInitialized: boolean;
  isLoading: boolean;
  isEmailUnverified: boolean;
  isAccountDeleted: boolean;
  isRestricted: boolean;
  isSwitching: boolean;
  /** The provider finished its own sign-in flow (an added sign-in ends then). */
  providerReturned?: boolean;
  showWelcome?: boolean;
}

const sameEmail = (a: unknown, b: unknown) => typeof a === 'string' && typeof b === 'string' && a.trim() !== '' && a.trim().toLowerCase() === b.trim().toLowerCase();

/** Records a fresh sign-in as a stored account, or switches to it when it is already stored. */
export async function saveAccountOnLogin(s: SignInSnapshot, switchTo: (id: string) => Promise<void>): Promise<'skipped' | 'switched' | 'kept' | 'added' | 'refused'> {
  if (!s.user || !s.isInitialized || s.isLoading || s.isEmailUnverified || s.isAccountDeleted || s.isRestricted || s.isSwitching) return 'skipped';
  const id = getAccountIdFromUser(s.user, s.issuer);
  if (!id) {
    console.warn('Cannot create account ID: missing sub or iss');
    return 'skipped';
  }
  const active = getActiveAccountId();
  let adding = isAddAccountInProgress();
  if (adding && (id !== active || s.providerReturned)) {
    setAddAccountInProgress(false);
    adding = false;
  }
  const fresh = isJustLoggedIn();
  const accounts = getStoredAccounts();
  const stored = accounts.find((a) => a.id === id);
  if (stored) {
    if (!adding) setJustLoggedIn(false);
    if (!active || (fresh && active !== id)) {
      saveSwitchToast(stored);
      await switchTo(id);
      return 'switched';
    }
    return 'kept';
  }
  if (!adding && !(fresh && accounts.length === 0)) return 'skipped';
  let internalUser: (Record<string, unknown> & { id: string }) | undefined;
  try {
    internalUser = UserStore.getItem();
  } catch {
    internalUser = undefined;
  }
  if (!internalUser) {
    console.warn('Cannot add account: internalUser not found in UserStore after initialization. Aborting account save.');
    return 'refused';
  }
  const externalId = (s.user as { externalId?: string }).externalId;
  const matches = (externalId !== undefined && externalId === internalUser.id) || sameEmail(s.user.email, internalUser.email);
  if (!matches) {
    console.warn('Cannot add account: the stored profile is not this identity. Aborting account save.');
    return 'refused';
  }
  try {
    setJustLoggedIn(false);
    const account: StoredAccount = { id, user: s.user, internalUser, lastUsed: Date.now() };
    upsertAccount(account);
    if (!s.showWelcome) saveSwitchToast(account);
    return 'added';
  } catch {
    clearSwitchToast();
    return 'refused';
  }
}

/** Runs `saveAccountOnLogin` whenever the user or the session flags change. */
export function useSaveAccountOnLogin(snapshot: SignInSnapshot, switchTo: (id: string) => Promise<void>): void {
  const run = useCallback(() => void saveAccountOnLogin(snapshot, switchTo), [snapshot, switchTo]);
  useEffect(run, [
    run,
    snapshot.user,
    snapshot.isInitialized,
    snapshot.isLoading,
    snapshot.isEmailUnverified,
    snapshot.isAccountDeleted,
    snapshot.isRestricted,
    snapshot.isSwitching,
  ]);
}
