import { createContext, useContext } from 'react';

import { logoutRequest } from '@/lib/accounts/requests';
import type { LogoutRequest, StoredAccount } from '@/lib/accounts/types';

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

export interface AuthContextValue {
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
  previousAccountId?: string | null;
}

export const AuthContext = createContext<AuthContextValue | null>(null);

// True while an Auth0 redirect callback is being completed.
export const AuthRedirectContext = createContext(false);

export function useAuthContext(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuthContext must be used inside an identity provider');
  return value;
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
