import { createContext, useContext, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { logoutRequest, type LogoutRequest, type StoredAccount } from '@/lib/accounts';

import type { IdentityUser } from './accountId';
import type { AccountRestriction, ServiceUser } from './postInitAuth';

// What every screen knows of the sign-in: who, in which state, and the operations. Each provider path (Auth0,
// WorkOS, cookie) fills the same members.

export type RefreshSessionResult = 'cleared' | 'unverified' | 'failed';

export interface LoginOptions {
  returnTo?: string;
  addAccount?: boolean;
  inviteToken?: string;
  loginHint?: string;
}

/** What a screen renders from: who is signed in, in which state. */
export interface AuthState {
  user: IdentityUser | null;
  isLoading: boolean;
  isAuthenticated: boolean;
  isInitialized: boolean;
  isAccountDeleted: boolean;
  accountRestriction: AccountRestriction | null;
  isEmailUnverified: boolean;
  error: unknown;
  networkError: unknown;
  initError: unknown;
  accounts: StoredAccount[];
  activeAccountId: string | null;
  isSwitchingAccount: boolean;
  switchAccountError: unknown;
  previousAccountId?: string | null;
}

/** What a screen does with the sign-in. Each member keeps its identity for the life of the provider. */
export interface AuthActions {
  login(options?: LoginOptions): Promise<void>;
  loginWithGoogle(options?: Omit<LoginOptions, 'addAccount'>): Promise<void>;
  loginWithApple(options?: Omit<LoginOptions, 'addAccount'>): Promise<void>;
  signUp(options?: LoginOptions): Promise<void>;
  logout(request: LogoutRequest): Promise<void>;
  getAccessToken(force?: boolean): Promise<string | null>;
  initializeAuth(): Promise<boolean>;
  refreshSession(): Promise<RefreshSessionResult>;
  cancelAddAccount(): Promise<void>;
  switchAccount(id: string): Promise<void>;
  addAccount(account: StoredAccount): Promise<void>;
  removeAccount(id: string, request?: LogoutRequest): Promise<void>;
  updateActiveAccountInternalUser(user: ServiceUser): Promise<void>;
  addPreLogoutCleanup(key: string, cleanup: () => void | Promise<void>): void;
}

/** The one interface of the sign-in, whichever strategy (cookie or token path) stands behind it. */
export type AuthContextValue = AuthState & AuthActions;

// Every member of each half, checked against the interfaces in both directions.
function memberList<T>() {
  return <const K extends readonly (keyof T)[]>(keys: K & ([keyof T] extends [K[number]] ? unknown : never)) => keys;
}

export const AUTH_STATE_KEYS = memberList<Required<AuthState>>()([
  'user',
  'isLoading',
  'isAuthenticated',
  'isInitialized',
  'isAccountDeleted',
  'accountRestriction',
  'isEmailUnverified',
  'error',
  'networkError',
  'initError',
  'accounts',
  'activeAccountId',
  'isSwitchingAccount',
  'switchAccountError',
  'previousAccountId',
]);

export const AUTH_ACTION_KEYS = memberList<AuthActions>()([
  'login',
  'loginWithGoogle',
  'loginWithApple',
  'signUp',
  'logout',
  'getAccessToken',
  'initializeAuth',
  'refreshSession',
  'cancelAddAccount',
  'switchAccount',
  'addAccount',
  'removeAccount',
  'updateActiveAccountInternalUser',
  'addPreLogoutCleanup',
]);

// Two contexts, so that a screen that only acts is not rendered again when the state moves.
const AuthStateContext = createContext<AuthState | null>(null);
const AuthActionsContext = createContext<AuthActions | null>(null);

// True while an Auth0 redirect callback is being completed.
export const AuthRedirectContext = createContext(false);

/**
 * Actions of stable identity over the latest ones a provider made: each call goes to the current closure, which
 * sees the current state.
 */
export function useStableAuthActions(actions: AuthActions): AuthActions {
  const latest = useRef(actions);
  useLayoutEffect(() => {
    latest.current = actions;
  });
  const [stable] = useState(() => {
    const forward = (key: keyof AuthActions) => (...args: unknown[]) => (latest.current[key] as (...a: unknown[]) => unknown)(...args);
    return Object.fromEntries(AUTH_ACTION_KEYS.map((key) => [key, forward(key)])) as unknown as AuthActions;
  });
  return stable;
}

/** Puts a strategy's state and (stable) actions in place for everything below. */
export function AuthProviders({ state, actions, children }: { state: AuthState; actions: AuthActions; children?: ReactNode }) {
  return (
    <AuthActionsContext.Provider value={actions}>
      <AuthStateContext.Provider value={state}>{children}</AuthStateContext.Provider>
    </AuthActionsContext.Provider>
  );
}

function pick<T>(value: object, keys: readonly PropertyKey[]): T {
  return Object.fromEntries(keys.map((key) => [key, (value as Record<PropertyKey, unknown>)[key]])) as T;
}

/** A whole value split into the two halves (a fixed value, as tests and stand-ins give). */
export function AuthValueProvider({ value, children }: { value: AuthContextValue; children?: ReactNode }) {
  const state = useMemo(() => pick<AuthState>(value, AUTH_STATE_KEYS), [value]);
  const actions = useMemo(() => pick<AuthActions>(value, AUTH_ACTION_KEYS), [value]);
  return (
    <AuthProviders state={state} actions={actions}>
      {children}
    </AuthProviders>
  );
}

export function useAuthState(): AuthState {
  const value = useContext(AuthStateContext);
  if (!value) throw new Error('useAuthState must be used inside an identity provider');
  return value;
}

/** The state, or null outside an identity provider. */
export function useOptionalAuthState(): AuthState | null {
  return useContext(AuthStateContext);
}

export function useAuthActions(): AuthActions {
  const value = useContext(AuthActionsContext);
  if (!value) throw new Error('useAuthActions must be used inside an identity provider');
  return value;
}

/** Both halves in one value; it changes with the state. */
export function useAuthContext(): AuthContextValue {
  const state = useContext(AuthStateContext);
  const actions = useContext(AuthActionsContext);
  if (!state || !actions) throw new Error('useAuthContext must be used inside an identity provider');
  return useMemo(() => ({ ...state, ...actions }), [state, actions]);
}

export function useAuthRedirect(): boolean {
  return useContext(AuthRedirectContext);
}

// The session state every provider path tracks alongside its user.
export interface SessionFlags {
  isInitialized: boolean;
  isLoading: boolean;
  isAccountDeleted: boolean;
  accountRestriction: AccountRestriction | null;
  isEmailUnverified: boolean;
  networkError: unknown;
  initError: unknown;
}

export const INITIAL_SESSION_FLAGS: SessionFlags = {
  isInitialized: false,
  isLoading: false,
  isAccountDeleted: false,
  accountRestriction: null,
  isEmailUnverified: false,
  networkError: null,
  initError: null,
};

export const DEFAULT_REMOVAL_REQUEST: LogoutRequest = logoutRequest('accountRemoval');
