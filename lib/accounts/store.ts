import {
  ACTIVE_ACCOUNT_ID,
  MULTI_ACCOUNTS,
  SESSION_ACTIVE_ACCOUNT_ID,
  SESSION_CURRENT_USER,
  clearSharedStoresOnLogout,
  clearUserStoresOnLogout,
  getSessionItem,
  getSharedItem,
  removeSessionItem,
  removeSharedItem,
  setSessionItem,
  setSharedItem,
  UserStore,
} from '@/lib/storage';

import type { StoredAccount } from './types';

// The stored account list and the active account: per tab in session storage, with a shared default.

export function getStoredAccounts(): StoredAccount[] {
  let stored: unknown;
  try {
    stored = getSharedItem(MULTI_ACCOUNTS);
  } catch {
    return [];
  }
  return Array.isArray(stored) ? (stored as StoredAccount[]) : [];
}

export function saveAccounts(accounts: StoredAccount[]): void {
  setSharedItem(MULTI_ACCOUNTS, accounts);
}

export function upsertAccount(account: StoredAccount): void {
  const accounts = getStoredAccounts();
  const index = accounts.findIndex((a) => a.id === account.id);
  if (index >= 0) accounts[index] = account;
  else accounts.push(account);
  saveAccounts(accounts);
}

export function getActiveAccountId(): string | undefined {
  const fromSession = getSessionItem<string>(SESSION_ACTIVE_ACCOUNT_ID);
  if (typeof fromSession === 'string' && fromSession !== '') return fromSession;
  let shared: unknown;
  try {
    shared = getSharedItem(ACTIVE_ACCOUNT_ID);
  } catch {
    return undefined;
  }
  if (typeof shared !== 'string' || shared === '') return undefined;
  setSessionItem(SESSION_ACTIVE_ACCOUNT_ID, shared);
  return shared;
}

export function setActiveAccountId(id: string): void {
  setSharedItem(ACTIVE_ACCOUNT_ID, id);
  setSessionItem(SESSION_ACTIVE_ACCOUNT_ID, id);
  let readBack: unknown;
  try {
    readBack = getSharedItem(ACTIVE_ACCOUNT_ID);
  } catch {
    readBack = undefined;
  }
  if (readBack !== id) throw new Error('Failed to set active account ID in storage');
  const accounts = getStoredAccounts();
  const account = accounts.find((a) => a.id === id);
  if (account) {
    account.lastUsed = Date.now();
    saveAccounts(accounts);
  }
}

export function getActiveAccount(): StoredAccount | undefined {
  const id = getActiveAccountId();
  return id === undefined ? undefined : getStoredAccounts().find((a) => a.id === id);
}

export function mostRecentlyUsedAccount(accounts = getStoredAccounts()): StoredAccount | undefined {
  return accounts.reduce<StoredAccount | undefined>((best, a) => (!best || a.lastUsed > best.lastUsed ? a : best), undefined);
}

export function removeAccount(id: string): void {
  const accounts = getStoredAccounts();
  const removed = accounts.find((a) => a.id === id);
  if (removed?.internalUser?.id !== undefined) clearUserStoresOnLogout(removed.internalUser.id);
  saveAccounts(accounts.filter((a) => a.id !== id));
  if (getSessionItem(SESSION_ACTIVE_ACCOUNT_ID) === id) removeSessionItem(SESSION_ACTIVE_ACCOUNT_ID);
  let shared: unknown;
  try {
    shared = getSharedItem(ACTIVE_ACCOUNT_ID);
  } catch {
    shared = undefined;
  }
  if (shared === id) removeSharedItem(ACTIVE_ACCOUNT_ID);
}

export function clearAllAccounts(): void {
  for (const account of getStoredAccounts()) {
    if (account.internalUser?.id !== undefined) clearUserStoresOnLogout(account.internalUser.id);
  }
  let user: { id?: string } | undefined;
  try {
    user = UserStore.getItem();
  } catch {
    user = undefined;
  }
  if (user?.id !== undefined) clearUserStoresOnLogout(user.id);
  clearSharedStoresOnLogout();
  removeSharedItem(MULTI_ACCOUNTS);
  removeSharedItem(ACTIVE_ACCOUNT_ID);
  removeSessionItem(SESSION_ACTIVE_ACCOUNT_ID);
  removeSessionItem(SESSION_CURRENT_USER);
}
